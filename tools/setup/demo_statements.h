#pragma once

#include "setup/calendar_text.h"
#include "setup/table_rows.h"

#include <string>
#include <vector>

namespace nb::setup {

// The bank's files of one demo account, to try "依銀行入帳檔勾選…" with.
struct DemoStatements {
    std::string accountId;
    std::string camt053;   // UTF-8 XML, two statements
    std::string big5Csv;   // the bank's account history, in Big5 (code page 950)
};

// Made from the demo data of `today` (makeDemoData): the notes of the first
// account due by today, as its bank would report them. Most are credited
// with their number and amount; one without its number, two as one sum,
// one (where that many are due) with another amount; one is a note a saved
// document holds already, a cheque not yet due comes back unpaid, and one
// credit pays no listed note. The camt file
// holds a statement of the second account first; the Big5 export is an
// account history as some banks let it be downloaded, without cheque
// numbers or the account.
DemoStatements makeDemoStatements(const std::vector<TableRows>& demoData, Day today);

} // namespace nb::setup
