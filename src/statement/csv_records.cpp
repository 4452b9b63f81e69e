/*
 * Reads delimited text one record per call to next(), moving a position through the borrowed view
 * and counting lines as it goes. Each call fills fields from that position up to a line break
 * outside quotes or the end of the text. Quoted fields are unescaped and their line breaks become
 * LF, while unquoted fields are copied as they stand. endOfLine keeps the line count, and
 * checkLength bounds each record while it is read.
 */
#include "statement/csv_records.h"

#include <algorithm>
#include <stdexcept>

namespace nb::statement {

void CsvRecords::endOfLine()
{
    // CRLF counts as one line break; a lone CR or LF counts as one too.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')
        ++pos_;
    ++pos_;
    ++lineNo_;
}

void CsvRecords::checkLength(std::size_t recordStart) const
{
    if (pos_ - recordStart > kMaxCsvRecordBytes)
        throw std::runtime_error("這一筆資料超過 " + std::to_string(kMaxCsvRecordBytes / (1024 * 1024))
                                 + " MiB，不是銀行入帳檔的資料列");
}

bool CsvRecords::next(std::vector<std::string>& fields)
{
    fields.clear();
    if (pos_ >= text_.size())
        return false;
    // Taken before reading, so a quoted field that spans lines still reports the line its record
    // began on.
    recordLine_ = lineNo_;
    const std::size_t recordStart = pos_;
    std::string field;
    for (;;) {
        field.clear();
        // Checked before each field, so a record may hold exactly kMaxCsvFields fields and one
        // more raises.
        if (fields.size() == kMaxCsvFields)
            throw std::runtime_error("這一筆資料超過 " + std::to_string(kMaxCsvFields)
                                     + " 個欄位，不是銀行入帳檔的資料列");
        if (pos_ < text_.size() && text_[pos_] == '"') {
            ++pos_;
            for (;;) {
                checkLength(recordStart);
                if (pos_ >= text_.size())
                    throw std::runtime_error("引號未結束");
                const char c = text_[pos_];
                if (c == '"') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                        field += '"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                if (c == '\r' || c == '\n') {
                    field += '\n';
                    endOfLine();
                    continue;
                }
                field += c;
                ++pos_;
            }
            // Blanks may follow the closing quote; nothing else may.
            while (pos_ < text_.size() && (text_[pos_] == ' ' || (text_[pos_] == '\t' && separator_ != '\t')))
                ++pos_;
            if (pos_ < text_.size() && text_[pos_] != separator_ && text_[pos_] != '\r' && text_[pos_] != '\n')
                throw std::runtime_error("引號之後有多餘的文字");
        } else {
            const std::size_t start = pos_;
            // The scan stops one byte past the limit, so a 2 MiB line with no separator is read
            // only to 1 MiB + 1 bytes before checkLength raises.
            const std::size_t end = std::min(text_.size(), recordStart + kMaxCsvRecordBytes + 1);
            while (pos_ < end && text_[pos_] != separator_ && text_[pos_] != '\r' && text_[pos_] != '\n')
                ++pos_;
            checkLength(recordStart);
            field.assign(text_.substr(start, pos_ - start));
        }
        fields.push_back(field);
        // No break is consumed at the end of the text. A final line break therefore yields no
        // empty record, while a trailing separator yields a trailing empty field.
        if (pos_ >= text_.size())
            return true;
        if (text_[pos_] == separator_) {
            ++pos_;
            continue;
        }
        endOfLine();
        return true;
    }
}

} // namespace nb::statement
