#pragma once

#include "statement/bank_csv_reader.h"
#include "statement/entry_matching.h"

#include <string>

namespace nb::statement {

// What the [Statement] section of Bill.ini says about reading and matching
// the bank's files; missing keys keep their defaults.
//   Encoding=         UTF-8, BIG5, CP950 ... (default: told from the bytes)
//   Separator=        comma or tab (default: told from the header row)
//   NumberColumn= AmountColumn= DateColumn= CurrencyColumn= AccountColumn= MemoColumn= WithdrawalColumn=
//                     header texts of a bank whose names are not known
//   DateWindowDays=   how far a probable match's due date may lie from the value date (7)
//   LocalCurrency=    the codes of the local currency, comma-separated (TWD,NTD)
//   LastFolder=       where the clerk last took a file from
struct StatementSettings {
    CsvLayout csv;
    MatchRules rules;
};

StatementSettings readStatementSettings(const std::string& billIniPath);

std::string readLastStatementFolder(const std::string& billIniPath);
void rememberStatementFolder(const std::string& billIniPath, const std::string& folder);

} // namespace nb::statement
