#pragma once

#include "data/money.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nb::statement {

// One line of the bank's file that may pay a listed note: a cheque the bank
// collected, or one it returned.
struct StatementEntry {
    // Trimmed; empty when the bank gives none.
    std::string chequeNumber;
    Cents amount = 0;
    // As the file gives it, in capitals; empty when the file says nothing.
    std::string currency;
    std::optional<std::chrono::year_month_day> valueDate;
    // A returned or unpaid cheque, or the reversal of an entry: never cashed.
    bool returned = false;
    // Where in the file it stands, for the clerk: a line or an element.
    std::string origin;
    // The account of the statement it stands in, as the file writes it;
    // empty when the file names none.
    std::string account;
};

// What a bank's file says about the account it covers.
struct Statement {
    std::string fileName;
    // Every account the file names, as it writes them, each once; none when
    // it names no account.
    std::vector<std::string> accounts;
    // The account of each statement the file holds, in file order: a camt
    // Stmt or Ntfctn each, a CSV export one per account it names. A file
    // that names no account has none.
    std::vector<std::string> statementAccounts;
    std::vector<StatementEntry> entries;
    // Statements of other accounts left out of the entries (see ownStatements).
    std::size_t otherStatements = 0;
};

// A file that is not a statement this program reads; the text names the
// file and the line or element.
class StatementError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most entries one file may hold: ten times the longest lists of notes
// a clerk works through, and a bound on the memory a file can take.
inline constexpr std::size_t kMaxStatementEntries = 1'000'000;

} // namespace nb::statement
