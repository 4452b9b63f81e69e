#pragma once

#include "data/sql_provider.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb::check {

// Rows as the checks read them. Their texts stay valid only while the row
// is being handled; a null text reads as empty. Keys and codes come without
// trailing blanks, which the engine ignores when it compares them.

struct BankAccountRow {
    std::string_view id;
    std::string_view ledgerAccount;  // BANKSUB
};

struct HeaderRow {
    std::string_view number;
    std::string_view billDate;
    std::string_view accountId;
    std::string_view ledgerAccount;  // MAIN_ACCNO, as the save took it
    std::optional<double> totalCount;
    std::optional<double> totalAmount;
    std::optional<double> totalLocal;
};

// A note of CHKRCV.
struct NoteRow {
    std::string_view id;
    std::string_view account;   // TRNACNT_ID
    std::string_view type;      // CHK_TYPE
    bool inCollection = false;  // of the type the save takes
    std::optional<std::string_view> advanceDate;
    std::optional<double> amount;
    std::optional<double> localAmount;
};

// A stored line and, where CHKRCV holds it, its note.
struct LineRow {
    std::string_view document;
    std::string_view note;
    std::string_view mark;
    std::optional<double> amount;
    std::optional<double> localAmount;
    const NoteRow* listed = nullptr;
};

// An ACC_MAIN row of a cashing document's voucher.
struct VoucherLineRow {
    std::string_view voucher;
    std::string_view document;  // SOURCE_ID
    std::string_view date;
    std::string_view account;
    std::optional<double> debit;
    std::optional<double> credit;
    std::string_view memo;
};

struct VoucherHeaderRow {
    std::string_view voucher;
    std::string_view document;  // SOURCE_ID
    std::string_view date;
    std::optional<double> totalDebit;
    std::optional<double> totalCredit;
    bool hasLines = false;  // ACC_MAIN rows of any kind carry its number
};

struct CounterRow {
    std::string date;
    std::optional<std::int64_t> nextSequence;  // LAST_ID
};

struct VoucherDueRow {
    std::string_view document;
    std::string_view since;
};

// The books as one read-only snapshot of the database: every read below
// sees them as they stood when it began, and nothing is written. Each read
// streams its rows straight from the fetch, in the engine's order.
class BooksSnapshot {
public:
    explicit BooksSnapshot(fb::Connection& connection);
    // Ends the snapshot; it changed nothing, so it is rolled back.
    ~BooksSnapshot();
    BooksSnapshot(const BooksSnapshot&) = delete;
    BooksSnapshot& operator=(const BooksSnapshot&) = delete;

    void bankAccounts(const std::function<void(const BankAccountRow&)>& each);
    void headers(const std::function<void(const HeaderRow&)>& each);
    // Every line, each with its note.
    void lines(const std::function<void(const LineRow&)>& each);
    void voucherLines(const std::function<void(const VoucherLineRow&)>& each);
    void voucherHeaders(const std::function<void(const VoucherHeaderRow&)>& each);
    std::vector<CounterRow> counters();

    // Whether the database records documents owing a voucher; one made
    // before that table does not.
    bool hasVoucherDueTable();
    void vouchersDue(const std::function<void(const VoucherDueRow&)>& each);

    // Whether the engine itself keeps each note on one line.
    bool notesUniqueInLines();
    fb::Connection& connection() { return connection_; }

private:
    fb::Connection& connection_;
    SqlProvider provider_;
};

} // namespace nb::check
