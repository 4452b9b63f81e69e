/*
 * Fills a database with deterministic benchmark data. It writes two bank accounts, the BENCH
 * candidate notes plus notes a candidate query should skip, cashing documents with their lines and
 * per-date counter rows, the notes those documents cash, and vouchers for every tenth document. No
 * rows are held in memory across tables: each note is recomputed from its index by benchNote or
 * cashedNote. Because document totals, lines, cashed notes and voucher lines all derive from the
 * same index arithmetic, they agree. DocumentLayout spreads documents over consecutive dates and
 * gives each a per-date sequence, used both for numbering and the counter table. Each table goes
 * through a BulkInserter and a TableTimer, and checkpointNow lets the caller stop a long run.
 */
#include "setup/bench_data.h"

#include "data/money.h"
#include "notebatchtoacc/credit_memo.h"
#include "notebatchtoacc/voucher_builder.h"
#include "notebatchtoacc/voucher_number.h"
#include "notebatchtoacc/voucher_settings.h"
#include "setup/bulk_inserter.h"
#include "setup/demo_data.h"

#include <chrono>
#include <cstdio>
#include <ostream>

namespace nb::setup {

namespace {

using std::chrono::days;

// Documents take consecutive days starting from this one.
const Day kFirstDocumentDate = Day(std::chrono::year(2010) / 1 / 4);
// The most dates the documents spread over; DocumentLayout picks documents per date so the dates
// never exceed this.
constexpr std::int64_t kDocumentDateSpan = 1000;

std::uint64_t mix(std::uint64_t x)
{
    // splitmix64: a cheap, well-spread function of the row index.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct BenchNote {
    std::string id;
    std::string customerId;
    std::string customerName;
    std::string due;
    std::string advance;
    std::string deposited;
    double amount;
};

// Note i of the benchmark account, computed rather than stored so that the
// document lines can copy it without holding every note in memory.
BenchNote benchNote(std::int64_t i)
{
    // h picks the customer and amount; the dates come from i directly. Worked example: i=0 gives
    // advance 2013/06/30, due the same day, deposited 2013/06/23. i=1 gives advance 2013/06/29,
    // due 2013/06/28, deposited 2013/06/20.
    const std::uint64_t h = mix(static_cast<std::uint64_t>(i));
    // ADVDATE falls 1 to 365 days before the cashing date.
    const Day advance = benchCashingDate() - days(1 + i % 365);
    const Day due = advance - days(i % 2);
    // Customers repeat over 500 ids, so many notes share a customer.
    const int customer = static_cast<int>(h % 500);
    char id[24], customerId[16], customerName[64];
    // The id is "BK" plus i+1 in eight digits, so i=0 gives "BK00000001".
    std::snprintf(id, sizeof id, "BK%08lld", static_cast<long long>(i + 1));
    std::snprintf(customerId, sizeof customerId, "B%04d", customer + 1);
    std::snprintf(customerName, sizeof customerName, "測試客戶%03d有限公司", customer + 1);
    return {id,
            customerId,
            customerName,
            dateText(due),
            dateText(advance),
            dateText(due - days(7 + i % 14)),
            static_cast<double>(100 + (h >> 16) % 49900) * 10.0};
}

// Timing starts at construction, so the timer is created just before a table's inserts begin.
class TableTimer {
public:
    TableTimer(std::ostream& out, const char* table) : out_(out), table_(table) {}
    void done(std::int64_t rows)
    {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        char line[160];
        std::snprintf(line, sizeof line, "%s: %lld rows in %.2f s (%.0f rows/s)\n", table_,
                      static_cast<long long>(rows), seconds, seconds > 0 ? rows / seconds : 0.0);
        out_ << line << std::flush;
    }

private:
    std::ostream& out_;
    const char* table_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

constexpr const char* kBenchBankName = "效能測試銀行 測試分行";
constexpr const char* kDocumentAccountNo = "999-00-000000-1";
constexpr const char* kDocumentLedgerAccount = "111398";

// BENCH holds the candidate notes under ledger 111399. BENCHDOCS carries the ledger account that
// voucher debit lines use.
void writeAccounts(fb::Connection& connection)
{
    BulkInserter insert(connection, "BANK_ACCOUNT",
                        {"ACNT_ID", "BANK_ID", "BANK_NAME", "ACNT_NO", "ACCU_CLASS", "MONEY_CLASS", "BANKSUB",
                         "NOTE"});
    insert.add({std::string(kBenchAccountId), std::string("999"), std::string(kBenchBankName),
                std::string("999-00-000000-0"), std::string("支票存款"), std::string("NTD"),
                std::string("111399"), std::string("benchmark account")});
    insert.add({std::string(kBenchDocumentAccountId), std::string("999"), std::string(kBenchBankName),
                std::string(kDocumentAccountNo), std::string("支票存款"), std::string("NTD"),
                std::string(kDocumentLedgerAccount), std::string("benchmark documents' account")});
    insert.finish();
}

// Every few thousand rows, so that a stop request is heard within a second.
void checkpointNow(const BenchPlan& plan, std::int64_t row)
{
    // Row 0 also passes the test, so the checkpoint runs at the start of every loop.
    if (row % 4096 == 0 && plan.checkpoint)
        plan.checkpoint();
}

// Inserts notes into CHKRCV, each deposited to an account as a type.
class NoteInserter {
public:
    // One 11-value row is reused; add overwrites every slot, so nothing carries over between
    // notes.
    explicit NoteInserter(fb::Connection& connection)
        : insert_(connection, "CHKRCV",
                  {"ID", "CUST_ID", "CUST_NAME", "EXPDATE", "ADVDATE", "AMOUNT", "CURRAMT", "RATE", "TRNDATE",
                   "TRNACNT_ID", "CHK_TYPE"})
    {
    }
    void add(BenchNote n, const char* account, std::string type)
    {
        row_[0] = std::move(n.id);
        row_[1] = std::move(n.customerId);
        row_[2] = std::move(n.customerName);
        row_[3] = std::move(n.due);
        row_[4] = std::move(n.advance);
        // AMOUNT and CURRAMT are equal because RATE is 1.0.
        row_[5] = n.amount;
        row_[6] = n.amount;
        row_[7] = 1.0;
        row_[8] = std::move(n.deposited);
        row_[9] = std::string(account);
        row_[10] = std::move(type);
        insert_.add(row_);
    }
    std::int64_t finish()
    {
        insert_.finish();
        return insert_.rowCount();
    }

private:
    BulkInserter insert_;
    std::vector<Value> row_ = std::vector<Value>(11);
};

void writeNotes(fb::Connection& connection, const BenchPlan& plan, std::ostream& timing)
{
    const std::int64_t candidates = plan.candidateNotes;
    TableTimer timer(timing, "CHKRCV");
    NoteInserter insert(connection);
    // One left-out note per ten candidates: half due after the cashing date,
    // half of note type "2".
    const std::int64_t leftOut = candidates / 10;
    for (std::int64_t i = 0; i < candidates + leftOut; ++i) {
        checkpointNow(plan, i);
        BenchNote n = benchNote(i);
        std::string type = "1";
        // Only indices past the candidates are altered; the candidates keep benchNote's values and
        // type "1".
        if (i >= candidates) {
            if (i % 2 == 0)
                n.advance = dateText(benchCashingDate() + days(1 + i % 30));
            else
                type = "2";
        }
        insert.add(std::move(n), kBenchAccountId, std::move(type));
    }
    timer.done(insert.finish());
}

// A document's date and its 1-based sequence within that date.
struct DocumentSlot {
    Day date;
    std::int64_t sequence;
};

class DocumentLayout {
public:
    // perDate_ is documents divided by 1000, rounded up. Worked example: 2500 documents give
    // perDate_ 3 and 834 dates. Document 7 lands on the first date plus 2 days, with sequence 2.
    explicit DocumentLayout(std::int64_t documents)
        : documents_(documents), perDate_((documents + kDocumentDateSpan - 1) / kDocumentDateSpan)
    {
    }
    DocumentSlot slot(std::int64_t document) const
    {
        return {kFirstDocumentDate + days(document / perDate_), document % perDate_ + 1};
    }
    std::int64_t dates() const { return (documents_ + perDate_ - 1) / perDate_; }
    std::int64_t documentsOn(std::int64_t dateIndex) const
    {
        // Only the last date can hold fewer; in the 2500 example, date index 833 holds 2500 −
        // 833×3 = 1 document.
        return std::min(perDate_, documents_ - dateIndex * perDate_);
    }

private:
    std::int64_t documents_;
    std::int64_t perDate_;
};

// Each line cashes a note of its own, none of BENCH's candidates or
// left-out notes: a note is cashed on one document only.
std::int64_t noteOfLine(std::int64_t document, std::int64_t line, std::int64_t candidates)
{
    return candidates + candidates / 10 + document * kBenchLinesPerDocument + line;
}

// The note of a document's line, due for cashing by the document's date.
BenchNote cashedNote(std::int64_t document, std::int64_t line, std::int64_t candidates, Day documentDate)
{
    const std::int64_t i = noteOfLine(document, line, candidates);
    BenchNote note = benchNote(i);
    // The id, customer and amount are kept from benchNote; the dates are redone relative to the
    // document. ADVDATE is 0 to 29 days before the document date, due is 0 or 1 day earlier, and
    // deposited is 7 to 20 days before due.
    const Day advance = documentDate - days(i % 30);
    const Day due = advance - days(i % 2);
    note.advance = dateText(advance);
    note.due = dateText(due);
    note.deposited = dateText(due - days(7 + i % 14));
    return note;
}

void writeDocuments(fb::Connection& connection, const BenchPlan& plan, std::ostream& timing)
{
    const DocumentLayout layout(plan.documents);
    {
        TableTimer timer(timing, "NOTEBATCH_MASTER");
        BulkInserter insert(connection, "NOTEBATCH_MASTER",
                            {"MASTERBILLID", "BILL_DATE", "ACNT_ID", "ACNT_NO", "BANK_NAME", "EMPLOYEE_ID",
                             "TOTAL_COUNT", "TOTAL_AMOUNT", "TOTAL_CURRAMT", "NOTE", "DEP_NO", "MAIN_ACCNO"});
        std::vector<Value> row(12);
        for (std::int64_t d = 0; d < plan.documents; ++d) {
            checkpointNow(plan, d);
            // The total sums the same cashedNote amounts that the NOTEBATCH_SUB pass writes, so
            // the header agrees with its lines.
            const std::int64_t lines = plan.lines ? kBenchLinesPerDocument : 0;
            double total = 0;
            const DocumentSlot slot = layout.slot(d);
            for (std::int64_t k = 0; k < lines; ++k)
                total += cashedNote(d, k, plan.candidateNotes, slot.date).amount;
            row[0] = documentNumber(slot.date, slot.sequence);
            row[1] = dateText(slot.date);
            row[2] = std::string(kBenchDocumentAccountId);
            row[3] = std::string(kDocumentAccountNo);
            row[4] = std::string(kBenchBankName);
            row[5] = std::string(kWorkstationUserId);
            row[6] = lines;
            row[7] = total;
            row[8] = total;
            row[9] = std::string("benchmark");
            row[10] = std::string(kWorkstationDepNo);
            row[11] = std::string(kDocumentLedgerAccount);
            insert.add(row);
        }
        insert.finish();
        timer.done(insert.rowCount());
    }
    // Slots and notes are recomputed here rather than kept from the header pass.
    if (plan.lines) {
        TableTimer timer(timing, "NOTEBATCH_SUB");
        BulkInserter insert(connection, "NOTEBATCH_SUB",
                            {"MASTERBILLID", "CHK_ID", "CUST_ID", "CUST_NAME", "EXPDATE", "ADVDATE", "AMOUNT",
                             "RATE", "CURRAMT", "KEYINTIME", "CHECKED", "BILL_DATE", "CHG_USER", "CHG_DATE"});
        std::vector<Value> row(14);
        for (std::int64_t d = 0; d < plan.documents; ++d) {
            checkpointNow(plan, d);
            const DocumentSlot slot = layout.slot(d);
            const std::string number = documentNumber(slot.date, slot.sequence);
            const std::string date = dateText(slot.date);
            for (std::int64_t k = 0; k < kBenchLinesPerDocument; ++k) {
                BenchNote n = cashedNote(d, k, plan.candidateNotes, slot.date);
                row[0] = number;
                row[1] = std::move(n.id);
                row[2] = std::move(n.customerId);
                row[3] = std::move(n.customerName);
                row[4] = std::move(n.due);
                row[5] = std::move(n.advance);
                row[6] = n.amount;
                row[7] = 1.0;
                row[8] = n.amount;
                // The hour is 9 to 16 from the line, the minute is d%60 and the second is 5×k.
                // Worked example: d=61, k=3 gives "12:01:15 613".
                row[9] = entryTimeText(9 + static_cast<int>(k % 8), static_cast<int>(d % 60),
                                       static_cast<int>(k * 5), static_cast<int>((d * 10 + k) % 1000));
                row[10] = std::string("T");
                row[11] = date;
                row[12] = std::string(kWorkstationUserId);
                row[13] = date;
                insert.add(row);
            }
        }
        insert.finish();
        timer.done(insert.rowCount());
    }
    {
        TableTimer timer(timing, "TEMP_NOTEBATCHID");
        BulkInserter insert(connection, "TEMP_NOTEBATCHID", {"BILL_DATE", "LAST_ID"});
        for (std::int64_t i = 0; i < layout.dates(); ++i)
            insert.add({dateText(kFirstDocumentDate + days(i)), layout.documentsOn(i) + 1});
        insert.finish();
        timer.done(insert.rowCount());
    }
}

// The notes the documents cash, deposited to their account.
void writeCashedNotes(fb::Connection& connection, const BenchPlan& plan, std::ostream& timing)
{
    // These notes go under BENCHDOCS with type "1", with the same ids the document lines hold.
    const DocumentLayout layout(plan.documents);
    TableTimer timer(timing, "CHKRCV (cashed)");
    NoteInserter insert(connection);
    for (std::int64_t d = 0; d < plan.documents; ++d) {
        checkpointNow(plan, d);
        const Day date = layout.slot(d).date;
        for (std::int64_t k = 0; k < kBenchLinesPerDocument; ++k)
            insert.add(cashedNote(d, k, plan.candidateNotes, date), kBenchDocumentAccountId, "1");
    }
    timer.done(insert.finish());
}

// The vouchers of every tenth document, as the voucher builder writes them:
// the bank's ledger account debited with the sum of one credit per note.
// Their numbers count per date, in the order of the documents.
class BenchVouchers {
public:
    explicit BenchVouchers(const BenchPlan& plan) : plan_(plan), layout_(plan.documents) {}

    template <typename Each>
    void forEach(Each each) const
    {
        // A default date matches no document date, so the first voucher starts at sequence 1.
        Day date{};
        std::int64_t sequence = 0;
        // Visits documents 0, 10, 20 and so on. The sequence restarts on each new date. Worked
        // example: with 25 documents per date, documents 0, 10 and 20 get vouchers 1, 2 and 3, and
        // document 30 on the next date gets 1.
        for (std::int64_t d = 0; d < plan_.documents; d += kBenchDocumentsPerVoucher) {
            checkpointNow(plan_, d);
            const DocumentSlot slot = layout_.slot(d);
            sequence = slot.date == date ? sequence + 1 : 1;
            date = slot.date;
            const std::string dateText = setup::dateText(slot.date);
            each(d, slot, voucher::voucherNumber(*voucher::voucherDatePrefix(dateText), sequence), dateText);
        }
    }
    // The credit of each note, and their sum, the debit.
    std::vector<Cents> credits(std::int64_t d, const DocumentSlot& slot, Cents& total) const
    {
        std::vector<Cents> amounts;
        total = 0;
        for (std::int64_t k = 0; k < kBenchLinesPerDocument; ++k) {
            // Each amount becomes cents before it is added, so the debit total equals the sum of
            // the credit lines exactly.
            amounts.push_back(toCents(cashedNote(d, k, plan_.candidateNotes, slot.date).amount));
            total += amounts.back();
        }
        return amounts;
    }

private:
    // Held by reference, so a BenchVouchers must not outlive the plan it was built from.
    const BenchPlan& plan_;
    DocumentLayout layout_;
};

void writeVouchers(fb::Connection& connection, const BenchPlan& plan, std::ostream& timing)
{
    // forEach runs once per table in the same order, so header and line vouchers get the same
    // numbers.
    const BenchVouchers vouchers(plan);
    {
        TableTimer timer(timing, "ACC_MAST");
        BulkInserter insert(connection, "ACC_MAST",
                            {"MASTERBILLID", "VOUCHER_DATE", "TOTAL_DEBIT", "TOTAL_CREDIT", "MEMO", "SOURCE_ID"});
        vouchers.forEach([&](std::int64_t d, const DocumentSlot& slot, const std::string& number,
                             const std::string& date) {
            Cents total = 0;
            // Only the total is needed for the header; the credit list is discarded.
            vouchers.credits(d, slot, total);
            const std::string document = documentNumber(slot.date, slot.sequence);
            insert.add({number, date, fromCents(total), fromCents(total),
                        voucher::voucherMemo(document, kBenchBankName), document});
        });
        insert.finish();
        timer.done(insert.rowCount());
    }
    TableTimer timer(timing, "ACC_MAIN");
    BulkInserter insert(connection, "ACC_MAIN",
                        {"MASTERBILLID", "LINE_NO", "VOUCHER_DATE", "ACC_NO", "DEBIT", "CREDIT", "MEMO",
                         "SOURCE_ID", "SOURCE_FLAG", "REMARK"});
    const std::string receivable = voucher::VoucherSettings().notesReceivableAccount;
    vouchers.forEach([&](std::int64_t d, const DocumentSlot& slot, const std::string& number,
                         const std::string& date) {
        const std::string document = documentNumber(slot.date, slot.sequence);
        const std::string memo = voucher::voucherMemo(document, kBenchBankName);
        Cents total = 0;
        const std::vector<Cents> credits = vouchers.credits(d, slot, total);
        const auto line = [&](std::int64_t lineNo, const std::string& account, Cents debit, Cents credit,
                              const std::string& lineMemo) {
            insert.add({number, lineNo, date, account, fromCents(debit), fromCents(credit), lineMemo, document,
                        std::string(voucher::kCashingSourceFlag), memo});
        };
        line(1, kDocumentLedgerAccount, total, 0, std::string("兌現存入 ") + kBenchBankName + " " + kDocumentAccountNo);
        for (std::int64_t k = 0; k < kBenchLinesPerDocument; ++k) {
            const BenchNote note = cashedNote(d, k, plan.candidateNotes, slot.date);
            // credits[k] belongs to note k, because both are built by the same loop over k.
            line(k + 2, receivable, 0, credits[static_cast<std::size_t>(k)],
                 voucher::creditMemo(note.id, note.customerName));
        }
    });
    insert.finish();
    timer.done(insert.rowCount());
}

} // namespace

Day benchCashingDate()
{
    return Day(std::chrono::year(2013) / 7 / 1);
}

void writeBenchData(fb::Connection& connection, const BenchPlan& plan, std::ostream& timing)
{
    // The accounts and both note sets are written around the documents; the cashed notes and
    // vouchers follow only for documents with lines.
    writeAccounts(connection);
    writeNotes(connection, plan, timing);
    writeDocuments(connection, plan, timing);
    // Documents without lines cash no notes and have no vouchers.
    if (!plan.lines)
        return;
    writeCashedNotes(connection, plan, timing);
    writeVouchers(connection, plan, timing);
}

} // namespace nb::setup
