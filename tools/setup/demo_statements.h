#pragma once

#include "setup/calendar_text.h"
#include "setup/table_rows.h"

#include <string>
#include <vector>

namespace nb::setup {

// The bank's files of one demo account, to try "依銀行入帳檔勾選…" with.
struct DemoStatements {
    std::string accountId;
    std::string camt053;   // UTF-8 XML
    std::string big5Csv;   // the bank's export, in Big5 (code page 950)
};

// Made from the demo data of `today` (makeDemoData): the notes of the first
// account due by today, as its bank would report them. Most are credited
// with their number and amount; one with another amount, one without its
// number, one comes back unpaid, one is a note a saved document holds
// already, and one credit pays no listed note.
DemoStatements makeDemoStatements(const std::vector<TableRows>& demoData, Day today);

} // namespace nb::setup
