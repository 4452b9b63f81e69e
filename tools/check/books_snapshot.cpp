#include "check/books_snapshot.h"

#include "check/fetched_row.h"

#include "data/firebird/connection.h"
#include "data/firebird/script.h"
#include "notebatch/held_notes.h"
#include "notebatch/voucher_due.h"
#include "notebatchtoacc/voucher_builder.h"

#include <algorithm>
#include <cmath>

namespace nb::check {

namespace {

// Hands each row of a streamed fetch to `each`.
class RowStream : public RowSink {
public:
    explicit RowStream(std::function<void(const FetchedRow&)> each) : each_(std::move(each)) {}

    void columns(const std::vector<std::string>& names) override { row_.resize(names.size()); }
    void beginRow() override { row_.clear(); }
    void setNull(std::size_t) override {}
    void setText(std::size_t column, std::string_view text) override { row_.text(column, text); }
    void setInteger(std::size_t column, std::int64_t value) override { row_.whole(column, value); }
    void setFloat(std::size_t column, double value) override { row_.floating(column, value); }
    void endRow() override { each_(row_); }

private:
    std::function<void(const FetchedRow&)> each_;
    FetchedRow row_;
};

void fetch(SqlProvider& provider, const std::string& select, const std::vector<ProviderParam>& params,
           std::function<void(const FetchedRow&)> each)
{
    RowStream stream(std::move(each));
    provider.fetchWithParams(select, params, stream);
}

// A marked line, as the module counts one.
constexpr const char* kMarked = "s.CHECKED starting with 'T'";

// An amount the engine tells to the cent as the module does: well within
// range, and so near a whole cent that no rounding rule can differ.
std::string clearCents(const std::string& amount)
{
    const std::string value = "coalesce(" + amount + ", 0)";
    return "(abs(" + value + ") < 1e13 and abs(" + value + " * 100 - round(" + value + " * 100, 0)) < 0.001)";
}

// The amount in whole cents, kept from overflowing; a sum of these counts
// only where every amount summed is clear.
std::string centsOf(const std::string& amount)
{
    const std::string value = "coalesce(" + amount + ", 0)";
    return "iif(abs(" + value + ") < 1e13, round(" + value + " * 100, 0), 0)";
}

// A sum of whole cents the engine made; nothing beyond what a double holds exactly.
std::optional<Cents> summedCents(std::optional<double> sum)
{
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (!sum || !(std::fabs(*sum) < kExact) || *sum != std::floor(*sum))
        return std::nullopt;
    return static_cast<Cents>(*sum);
}

// A marked line that agrees with its note by every rule of the save, with
// amounts the engine can count.
std::string agreeingLine()
{
    return std::string("(c.ID is not null")
           + " and coalesce(c.TRNACNT_ID, '') = coalesce(m.ACNT_ID, '') and c.CHK_TYPE = '1'"
           + " and c.ADVDATE <= coalesce(m.BILL_DATE, '')"
           + " and coalesce(s.AMOUNT, 0) = coalesce(c.AMOUNT, 0) and coalesce(s.CURRAMT, 0) = coalesce(c.CURRAMT, 0)"
           + " and " + clearCents("s.AMOUNT") + " and " + clearCents("s.CURRAMT") + ")";
}

} // namespace

BooksSnapshot::BooksSnapshot(fb::Connection& connection) : connection_(connection), provider_(connection)
{
    connection_.startSnapshotTransaction();
}

BooksSnapshot::~BooksSnapshot()
{
    try {
        if (connection_.inTransaction())
            connection_.rollback();
    } catch (...) {
        // A snapshot that wrote nothing ends with the attachment all the same.
    }
}

void BooksSnapshot::bankAccounts(const std::function<void(const BankAccountRow&)>& each)
{
    fetch(provider_, "select ACNT_ID, BANKSUB from BANK_ACCOUNT", {},
          [&](const FetchedRow& r) { each(BankAccountRow{r.key(0), r.key(1)}); });
}

void BooksSnapshot::documents(const std::function<void(const DocumentRow&)>& each)
{
    // Grouped by the header's key, which the engine walks in its index: the
    // header's other columns are one value per group.
    const std::string marked = kMarked;
    const std::string select =
        "select m.MASTERBILLID, min(m.BILL_DATE), min(m.ACNT_ID), min(m.MAIN_ACCNO),\n"
        "       min(m.TOTAL_COUNT), min(m.TOTAL_AMOUNT), min(m.TOTAL_CURRAMT),\n"
        "       count(s.MASTERBILLID), count(iif(" + marked + ", 1, null)),\n"
        "       sum(iif(" + marked + ", " + centsOf("s.AMOUNT") + ", 0)),\n"
        "       sum(iif(" + marked + ", " + centsOf("s.CURRAMT") + ", 0)),\n"
        "       count(iif(" + marked + " and not " + agreeingLine() + ", 1, null))\n"
        "  from NOTEBATCH_MASTER m\n"
        "  left join NOTEBATCH_SUB s on s.MASTERBILLID = m.MASTERBILLID\n"
        "  left join CHKRCV c on c.ID = s.CHK_ID\n"
        " group by m.MASTERBILLID";
    fetch(provider_, select, {}, [&](const FetchedRow& r) {
        // Lines the engine could not vouch for leave the sums untold.
        const bool vouched = r.number(11).value_or(0) == 0;
        each(DocumentRow{r.key(0), r.key(1), r.key(2), r.key(3), r.number(4), r.number(5), r.number(6),
                         static_cast<std::int64_t>(r.number(7).value_or(0)),
                         static_cast<std::int64_t>(r.number(8).value_or(0)),
                         vouched ? summedCents(r.number(9)) : std::nullopt,
                         vouched ? summedCents(r.number(10)) : std::nullopt});
    });
}

void BooksSnapshot::linesOf(const std::vector<std::string>& documents, const std::function<void(const LineRow&)>& each)
{
    // The engine joins each line to its note and compares them, with its
    // own comparison: "c.CHK_TYPE = '1'" is the save's own test of a note
    // in collection. A few documents are read one by one; many, in one pass
    // over every line, of which the caller takes theirs.
    constexpr std::size_t kOneByOne = 200;
    const std::string select =
        "select s.MASTERBILLID, s.CHK_ID, s.CHECKED, s.AMOUNT, s.CURRAMT,\n"
        "       c.ID, c.TRNACNT_ID, c.CHK_TYPE, iif(c.CHK_TYPE = '1', 1, 0),\n"
        "       iif(coalesce(c.TRNACNT_ID, '') = coalesce(m.ACNT_ID, ''), 1, 0),\n"
        "       iif(c.ADVDATE <= coalesce(m.BILL_DATE, ''), 1, 0), c.ADVDATE, c.AMOUNT, c.CURRAMT\n"
        "  from NOTEBATCH_MASTER m\n"
        "  join NOTEBATCH_SUB s on s.MASTERBILLID = m.MASTERBILLID\n"
        "  left join CHKRCV c on c.ID = s.CHK_ID\n";
    const auto line = [&](const FetchedRow& r) {
        LineRow row{r.key(0), r.key(1), r.text(2), r.number(3), r.number(4), nullptr};
        const NoteRow note{r.key(5),  r.key(6),          r.key(7),     r.flag(8),    r.flag(9),
                           r.flag(10), r.optionalKey(11), r.number(12), r.number(13)};
        if (!r.isNull(5))
            row.listed = &note;
        each(row);
    };
    if (documents.size() > kOneByOne) {
        fetch(provider_, select, {}, line);
        return;
    }
    for (const std::string& document : documents)
        fetch(provider_, select + " where m.MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", document}}, line);
}

std::int64_t BooksSnapshot::lineCount()
{
    std::int64_t count = 0;
    fetch(provider_, "select count(*) from NOTEBATCH_SUB", {},
          [&](const FetchedRow& r) { count = static_cast<std::int64_t>(r.number(0).value_or(0)); });
    return count;
}

void BooksSnapshot::linesWithoutHeader(const std::function<void(const LinesWithoutHeaderRow&)>& each)
{
    fetch(provider_,
          "select s.MASTERBILLID, count(*) from NOTEBATCH_SUB s\n"
          " where not exists (select 1 from NOTEBATCH_MASTER m where m.MASTERBILLID = s.MASTERBILLID)\n"
          " group by s.MASTERBILLID",
          {}, [&](const FetchedRow& r) {
              each(LinesWithoutHeaderRow{r.key(0), static_cast<std::int64_t>(r.number(1).value_or(0))});
          });
}

void BooksSnapshot::vouchedNotes(const std::function<void(const VouchedNoteRow&)>& each)
{
    // Each document once, however many voucher lines name it.
    fetch(provider_,
          std::string("select s.MASTERBILLID, s.CHK_ID, s.CURRAMT\n"
                      "  from (select distinct trim(trailing from a.SOURCE_ID) as SOURCE_ID from ACC_MAIN a\n"
                      "         where a.SOURCE_FLAG = :SOURCE_FLAG) v\n"
                      "  join NOTEBATCH_SUB s on s.MASTERBILLID = v.SOURCE_ID\n"
                      " where ")
              + kMarked,
          {{"SOURCE_FLAG", std::string(voucher::kCashingSourceFlag)}},
          [&](const FetchedRow& r) { each(VouchedNoteRow{r.key(0), r.key(1), r.number(2)}); });
}

void BooksSnapshot::voucherLines(const std::function<void(const VoucherLineRow&)>& each)
{
    fetch(provider_,
          "select a.MASTERBILLID, a.SOURCE_ID, a.VOUCHER_DATE, a.ACC_NO, a.DEBIT, a.CREDIT, a.MEMO\n"
          "  from ACC_MAIN a where a.SOURCE_FLAG = :SOURCE_FLAG",
          {{"SOURCE_FLAG", std::string(voucher::kCashingSourceFlag)}}, [&](const FetchedRow& r) {
              each(VoucherLineRow{r.key(0), r.key(1), r.key(2), r.key(3), r.number(4), r.number(5), r.text(6)});
          });
}

void BooksSnapshot::voucherHeaders(const std::function<void(const VoucherHeaderRow&)>& each)
{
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
        const std::optional<double> last = r.number(1);
        rows.push_back({std::string(r.key(0)),
                        last ? std::optional<std::int64_t>(static_cast<std::int64_t>(*last)) : std::nullopt});
    });
    return rows;
}

bool BooksSnapshot::hasVoucherDueTable()
{
    return fb::hasTable(connection_, kVoucherDueTable);
}

void BooksSnapshot::vouchersDue(const std::function<void(const VoucherDueRow&)>& each)
{
    fetch(provider_, std::string("select MASTERBILLID, DUE_SINCE from ") + kVoucherDueTable, {},
          [&](const FetchedRow& r) { each(VoucherDueRow{r.key(0), r.text(1)}); });
}

bool BooksSnapshot::notesUniqueInLines()
{
    return nb::notesUniqueInLines(provider_);
}

} // namespace nb::check
