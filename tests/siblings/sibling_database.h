#pragma once

#include "data/firebird/connection.h"
#include "data/value.h"
#include "support/temp_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace nb::test {

// A note on a saved cashing document.
struct NoteLine {
    std::string id{};
    std::string customer{};
    double localAmount = 0;
    std::string checked = "T";
    double amount = localAmount;
    std::string currency{};
    double rate = 1;
};

// A saved cashing document as the cashing window stores it; its totals
// follow its ticked lines unless given.
struct SavedDocument {
    std::string number{};
    std::string date{};
    std::vector<NoteLine> lines{};
    std::string accountId = "B1";
    std::string ledgerAccount = "1102";
    std::optional<double> totalLocal{};
    std::string note{};
};

using Params = std::vector<std::pair<std::string, Value>>;

// A fresh database with the bank account B1 (台灣銀行, ledger account 1102)
// and the department A200, and one connection to it.
class SiblingDatabase : public TempDatabase {
public:
    SiblingDatabase();

    fb::Connection& connection() { return connection_; }

    void addBankAccount(const std::string& id, const std::string& bankName, const std::string& ledgerAccount);
    void addDocument(const SavedDocument& document);
    // An ACC_MAST row and its ACC_MAIN lines as another program could have
    // left them: (account, debit, credit) per line.
    void addVoucher(const std::string& number, const std::string& sourceId, const std::string& sourceFlag,
                    const std::vector<std::tuple<std::string, double, double>>& lines, bool withHeader = true);

    void execute(const std::string& sql, const Params& params = {});
    // The first column of the first row as text; empty without a row.
    std::string scalar(const std::string& sql, const Params& params = {});
    // Every row, columns joined by '|', rows by line breaks.
    std::string rows(const std::string& sql, const Params& params = {});

private:
    fb::Connection connection_{"Lodmar"};
};

} // namespace nb::test
