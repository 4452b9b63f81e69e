#pragma once

#include "statement/statement.h"

#include <string>
#include <string_view>

namespace nb::statement {

// How a bank's delimited export is read where it cannot be told from the
// file itself. Empty texts and 0 leave it to the reader.
struct CsvLayout {
    // An encoding the system's iconv knows ("UTF-8", "BIG5", "CP950"); empty:
    // UTF-8 when the bytes are valid UTF-8 (with or without a byte-order
    // mark), else Big5 as code page 950 writes it.
    std::string encoding;
    // ',' or '\t'; 0: whichever finds the header row, tab first.
    char separator = 0;
    // Header texts of the columns, where the bank's are not among the names
    // the reader knows.
    std::string numberColumn;
    std::string amountColumn;
    std::string dateColumn;
    std::string currencyColumn;
    std::string accountColumn;
    std::string memoColumn;
    std::string withdrawalColumn;
};

// A bank's CSV or tab-separated export: title lines, then a header row
// whose columns are known by common names ("票據號碼", "金額", "入帳日", and
// their English equivalents) or named in `layout`, then one row per
// transaction. Rows without a credit amount (withdrawals, totals, notes at
// the end) are passed over; a row whose memo says "退票" is a returned
// cheque, whose amount may stand in the withdrawal column. The account comes
// from a title line ("帳號：...") or an account column. Values may be written
// ="..." for spreadsheets; an amount of a dash or U+2212 alone is empty, and
// U+2212 is a minus; a date may carry a time after it, on the same line or
// the next, and a "*" before it for an entry booked after hours. Raises
// StatementError naming `fileName` and the line.
Statement readBankCsv(std::string_view bytes, const std::string& fileName, const CsvLayout& layout = {});

} // namespace nb::statement
