#pragma once

#include "statement/statement.h"

#include <string>
#include <vector>

namespace nb::setup {

// A cheque the bank collected or returned, and who drew it.
struct BankEntry {
    statement::StatementEntry entry;
    std::string drawer;
};

// The entries of one account's statement.
struct AccountStatement {
    std::string account;
    std::vector<BankEntry> entries;
};

// A bank's end-of-day file of several accounts' statements, one Stmt each,
// as camt053Text below writes one.
std::string camt053Text(const std::vector<AccountStatement>& statements);

// A bank's end-of-day statement of `account` as an ISO 20022 camt.053.001.08
// document, with what banks put in each entry besides (references, the
// drawer and the drawer's bank, remittance text): a credit per collected
// cheque with its number, a debit coded as an unpaid cheque (RCHQ/UPCQ) per
// returned one. Entries carry value dates.
std::string camt053Text(const std::string& account, const std::vector<BankEntry>& entries);

// The same as a Taiwanese bank's internet-banking export, in UTF-8: title
// lines with the account, then transaction date (of the Republic), memo,
// cheque number, withdrawal, credit and balance.
std::string bankCsvText(const std::string& bankName, const std::string& account,
                        const std::vector<BankEntry>& entries);

// The same as the account history some Taiwanese banks let a customer
// download, in UTF-8: a title and the time of the query, then date (of the
// Republic), memo, withdrawal, credit, balance, note, the other party's
// account and a remark; no cheque numbers and no account of its own.
std::string historyCsvText(const std::vector<BankEntry>& entries, const std::chrono::year_month_day& queried);

} // namespace nb::setup
