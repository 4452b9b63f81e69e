#pragma once

#include "data/money.h"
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

// A header and what the engine found in its lines.
struct DocumentRow {
    std::string_view number;
    std::string_view billDate;
    std::string_view accountId;
    std::string_view ledgerAccount;  // MAIN_ACCNO, as the save took it
    std::optional<double> totalCount;
    std::optional<double> totalAmount;
    std::optional<double> totalLocal;
    std::int64_t lines = 0;
    std::int64_t marked = 0;
    // The marked lines' amounts to the cent; nothing when the lines must be
    // read one by one: a marked line disagrees with its note or has an
    // amount the engine cannot tell to the cent as the module does.
    std::optional<Cents> amount;
    std::optional<Cents> localAmount;
};

// A note of CHKRCV, with the engine's verdicts on it against its line's
// document.
struct NoteRow {
    std::string_view id;
    std::string_view account;   // TRNACNT_ID
    std::string_view type;      // CHK_TYPE
    bool inCollection = false;  // of the type the save takes
    bool ofDocumentsAccount = false;
    bool dueByDocumentsDate = false;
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

// A marked line of a document that has a voucher.
struct VouchedNoteRow {
    std::string_view document;
    std::string_view note;
    std::optional<double> localAmount;
};

// Document numbers that lines carry and no header has.
struct LinesWithoutHeaderRow {
    std::string_view document;
    std::int64_t lines = 0;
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
// streams its rows straight from the fetch, in the engine's order; where
// the engine can compare, count and sum, it does, so that the rows that
// agree need not be fetched one by one.
class BooksSnapshot {
public:
    explicit BooksSnapshot(fb::Connection& connection);
    // Ends the snapshot; it changed nothing, so it is rolled back.
    ~BooksSnapshot();
    BooksSnapshot(const BooksSnapshot&) = delete;
    BooksSnapshot& operator=(const BooksSnapshot&) = delete;

    void bankAccounts(const std::function<void(const BankAccountRow&)>& each);
    // Every header with its lines counted and summed by the engine, which
    // leaves to the caller only the documents whose lines need a look.
    void documents(const std::function<void(const DocumentRow&)>& each);
    // The lines of these documents, each with its note; where there are
    // many, every line.
    void linesOf(const std::vector<std::string>& documents, const std::function<void(const LineRow&)>& each);
    // How many lines are stored, with a header or without.
    std::int64_t lineCount();
    void linesWithoutHeader(const std::function<void(const LinesWithoutHeaderRow&)>& each);
    // The marked lines of every document with a cashing voucher.
    void vouchedNotes(const std::function<void(const VouchedNoteRow&)>& each);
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
