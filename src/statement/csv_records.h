#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nb::statement {

// The most one record of a bank's file may take: a bank's line holds a few
// hundred bytes and a few dozen fields. Checked as the record is read, so a
// file of one endless line is refused at once, before memory is taken for it.
inline constexpr std::size_t kMaxCsvRecordBytes = 1024 * 1024;
inline constexpr std::size_t kMaxCsvFields = 1000;

// Splits delimited text into records of fields: `separator` between
// fields, a line break between records (LF, CRLF or CR), fields in double
// quotes holding separators, line breaks and doubled quotes. A quote inside
// an unquoted field is taken as it stands, as spreadsheet programs write it.
class CsvRecords {
public:
    CsvRecords(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // The next record into `fields`; false at the end of the text. A quoted
    // field without its closing quote, or with text after it, and a record
    // over kMaxCsvRecordBytes or kMaxCsvFields, raise std::runtime_error
    // naming the fault (the caller adds file and line).
    bool next(std::vector<std::string>& fields);
    // The line the record last read began on, counted from 1.
    std::size_t line() const { return recordLine_; }

private:
    void endOfLine();
    void checkLength(std::size_t recordStart) const;

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    std::size_t lineNo_ = 1;
    std::size_t recordLine_ = 0;
};

} // namespace nb::statement
