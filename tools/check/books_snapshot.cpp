/*
 * Reads the note-cashing tables through one snapshot transaction and hands each row, typed, to a
 * caller's callback. Each read wraps its callback in a RowStream and passes it to
 * SqlProvider::fetchWithParams. The provider fills one reused FetchedRow per row and calls endRow.
 * The lambda in each method then picks columns by position into a row struct of string views, so
 * those views only hold inside the callback. The constructor starts the transaction before any
 * read, and the destructor rolls it back if it is still open.
 */
#include "check/books_snapshot.h"

#include "check/fetched_row.h"

#include "data/firebird/connection.h"
#include "data/firebird/script.h"
#include "notebatch/held_notes.h"
#include "notebatch/voucher_due.h"
#include "notebatchtoacc/voucher_builder.h"

#include <algorithm>

namespace nb::check {

namespace {

// Hands each row of a streamed fetch to `each`.
class RowStream : public RowSink {
public:
    explicit RowStream(std::function<void(const FetchedRow&)> each) : each_(std::move(each)) {}

    // Sizes the reused row to the selected column count before any row arrives, so the column
    // indexes the readers below use are within it.
    void columns(const std::vector<std::string>& names) override { row_.resize(names.size()); }
    void beginRow() override { row_.clear(); }
    // A null column is left as beginRow cleared it; readers learn of nulls through FetchedRow
    // itself, as lines does with isNull.
    void setNull(std::size_t) override {}
    void setText(std::size_t column, std::string_view text) override { row_.text(column, text); }
    void setInteger(std::size_t column, std::int64_t value) override { row_.whole(column, value); }
    void setFloat(std::size_t column, double value) override { row_.floating(column, value); }
    // The same row_ object is handed over for every row and cleared by the next beginRow, which is
    // why the row structs' texts hold only during the callback.
    void endRow() override { each_(row_); }

private:
    std::function<void(const FetchedRow&)> each_;
    FetchedRow row_;
};

// Every read below goes through this helper, so each row reaches `each` as the fetch produces it
// and nothing is gathered in between.
void fetch(SqlProvider& provider, const std::string& select, const std::vector<ProviderParam>& params,
           std::function<void(const FetchedRow&)> each)
{
    RowStream stream(std::move(each));
    provider.fetchWithParams(select, params, stream);
}

} // namespace

// The snapshot transaction starts here, before any read, so every method below sees the books as
// they stood at construction.
BooksSnapshot::BooksSnapshot(fb::Connection& connection) : connection_(connection), provider_(connection)
{
    connection_.startSnapshotTransaction();
}

BooksSnapshot::~BooksSnapshot()
{
    // Checked first so a transaction already ended is not rolled back twice; any failure is
    // swallowed because a destructor must not throw.
    try {
        if (connection_.inTransaction())
            connection_.rollback();
    } catch (...) {
        // A snapshot that wrote nothing ends with the attachment all the same.
    }
}

void BooksSnapshot::bankAccounts(const std::function<void(const BankAccountRow&)>& each)
{
    // Bank accounts give each account's ledger account; they are read first so DocumentBook can
    // fill a header's empty MAIN_ACCNO from them.
    fetch(provider_, "select ACNT_ID, BANKSUB from BANK_ACCOUNT", {},
          [&](const FetchedRow& r) { each(BankAccountRow{r.key(0), r.key(1)}); });
}

void BooksSnapshot::headers(const std::function<void(const HeaderRow&)>& each)
{
    fetch(provider_,
          "select MASTERBILLID, BILL_DATE, ACNT_ID, MAIN_ACCNO, TOTAL_COUNT, TOTAL_AMOUNT, TOTAL_CURRAMT\n"
          "  from NOTEBATCH_MASTER",
          {}, [&](const FetchedRow& r) {
              each(HeaderRow{r.key(0), r.key(1), r.key(2), r.key(3), r.number(4), r.number(5), r.number(6)});
          });
}

void BooksSnapshot::lines(const std::function<void(const LineRow&)>& each)
{
    // The engine joins each line to its note. "c.CHK_TYPE = '1'" is the
    // save's own test of a note in collection, with the engine's comparison.
    fetch(provider_,
          "select s.MASTERBILLID, s.CHK_ID, s.CHECKED, s.AMOUNT, s.CURRAMT,\n"
          "       c.ID, c.TRNACNT_ID, c.CHK_TYPE, iif(c.CHK_TYPE = '1', 1, 0), c.ADVDATE, c.AMOUNT, c.CURRAMT\n"
          "  from NOTEBATCH_SUB s left join CHKRCV c on c.ID = s.CHK_ID",
          {}, [&](const FetchedRow& r) {
              // The line starts with no note; the note is built from the same fetched row whether
              // or not the join found one.
              LineRow line{r.key(0), r.key(1), r.text(2), r.number(3), r.number(4), nullptr};
              // The note is a local of this lambda, so line.listed points at it only for the
              // duration of each(line).
              const NoteRow note{r.key(5),         r.key(6),     r.key(7),     r.flag(8),
                                 r.optionalKey(9), r.number(10), r.number(11)};
              // With the left join, a null CHKRCV ID means no note exists for the line, and listed
              // stays null for the check to report.
              if (!r.isNull(5))
                  line.listed = &note;
              each(line);
          });
}

void BooksSnapshot::voucherLines(const std::function<void(const VoucherLineRow&)>& each)
{
    // Only vouchers carrying the cashing source flag are read, passed as a parameter rather than
    // spliced into the text.
    fetch(provider_,
          "select a.MASTERBILLID, a.SOURCE_ID, a.VOUCHER_DATE, a.ACC_NO, a.DEBIT, a.CREDIT, a.MEMO\n"
          "  from ACC_MAIN a where a.SOURCE_FLAG = :SOURCE_FLAG",
          {{"SOURCE_FLAG", std::string(voucher::kCashingSourceFlag)}}, [&](const FetchedRow& r) {
              each(VoucherLineRow{r.key(0), r.key(1), r.key(2), r.key(3), r.number(4), r.number(5), r.text(6)});
          });
}

void BooksSnapshot::voucherHeaders(const std::function<void(const VoucherHeaderRow&)>& each)
{
    // All voucher headers are read; the exists test counts ACC_MAIN rows of any source flag, so
    // hasLines is true even for lines the cashing read skips.
    fetch(provider_,
          "select m.MASTERBILLID, m.SOURCE_ID, m.VOUCHER_DATE, m.TOTAL_DEBIT, m.TOTAL_CREDIT,\n"
          "       iif(exists(select 1 from ACC_MAIN a where a.MASTERBILLID = m.MASTERBILLID), 1, 0)\n"
          "  from ACC_MAST m",
          {}, [&](const FetchedRow& r) {
              each(VoucherHeaderRow{r.key(0), r.key(1), r.key(2), r.number(3), r.number(4), r.flag(5)});
          });
}

std::vector<CounterRow> BooksSnapshot::counters()
{
    std::vector<CounterRow> rows;
    fetch(provider_, "select BILL_DATE, LAST_ID from TEMP_NOTEBATCHID", {}, [&](const FetchedRow& r) {
        // LAST_ID arrives as a number and is truncated to a whole sequence; a null LAST_ID stays
        // empty. The date is copied into a std::string because these rows outlive the fetch in the
        // returned vector.
        const std::optional<double> last = r.number(1);
        rows.push_back({std::string(r.key(0)),
                        last ? std::optional<std::int64_t>(static_cast<std::int64_t>(*last)) : std::nullopt});
    });
    return rows;
}

bool BooksSnapshot::hasVoucherDueTable()
{
    // Lets the caller skip vouchersDue on a database that lacks the table rather than fail on it.
    return fb::hasTable(connection_, kVoucherDueTable);
}

void BooksSnapshot::vouchersDue(const std::function<void(const VoucherDueRow&)>& each)
{
    // The table name comes from the shared constant, so this read and the table check name the
    // same table.
    fetch(provider_, std::string("select MASTERBILLID, DUE_SINCE from ") + kVoucherDueTable, {},
          [&](const FetchedRow& r) { each(VoucherDueRow{r.key(0), r.text(1)}); });
}

bool BooksSnapshot::notesUniqueInLines()
{
    // Asked through this snapshot's provider, so the answer belongs to the same transaction as the
    // reads.
    return nb::notesUniqueInLines(provider_);
}

} // namespace nb::check
