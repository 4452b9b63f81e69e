#include "setup/bench_data.h"

#include "setup/bulk_inserter.h"
#include "setup/demo_data.h"

#include <chrono>
#include <cstdio>
#include <ostream>

namespace nb::setup {

namespace {

using std::chrono::days;

const Day kFirstDocumentDate = Day(std::chrono::year(2010) / 1 / 4);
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
    const std::uint64_t h = mix(static_cast<std::uint64_t>(i));
    const Day advance = benchCashingDate() - days(1 + i % 365);
    const Day due = advance - days(i % 2);
    const int customer = static_cast<int>(h % 500);
    char id[24], customerId[16], customerName[64];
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

void writeAccount(fb::Connection& connection)
{
    BulkInserter insert(connection, "BANK_ACCOUNT",
                        {"ACNT_ID", "BANK_ID", "BANK_NAME", "ACNT_NO", "ACCU_CLASS", "MONEY_CLASS", "BANKSUB",
                         "NOTE"});
    insert.add({std::string(kBenchAccountId), std::string("999"), std::string("效能測試銀行 測試分行"),
                std::string("999-00-000000-0"), std::string("支票存款"), std::string("NTD"),
                std::string("111399"), std::string("benchmark account")});
    insert.finish();
}

// Every few thousand rows, so that a stop request is heard within a second.
void checkpointNow(const BenchPlan& plan, std::int64_t row)
{
    if (row % 4096 == 0 && plan.checkpoint)
        plan.checkpoint();
}

void writeNotes(fb::Connection& connection, const BenchPlan& plan, std::ostream& timing)
{
    const std::int64_t candidates = plan.candidateNotes;
    TableTimer timer(timing, "CHKRCV");
    BulkInserter insert(connection, "CHKRCV",
                        {"ID", "CUST_ID", "CUST_NAME", "EXPDATE", "ADVDATE", "AMOUNT", "CURRAMT", "RATE",
                         "TRNDATE", "TRNACNT_ID", "CHK_TYPE"});
    // One left-out note per ten candidates: half due after the cashing date,
    // half of note type "2".
    const std::int64_t leftOut = candidates / 10;
    std::vector<Value> row(11);
    for (std::int64_t i = 0; i < candidates + leftOut; ++i) {
        checkpointNow(plan, i);
        BenchNote n = benchNote(i);
        std::string type = "1";
        if (i >= candidates) {
            if (i % 2 == 0)
                n.advance = dateText(benchCashingDate() + days(1 + i % 30));
            else
                type = "2";
        }
        row[0] = std::move(n.id);
        row[1] = std::move(n.customerId);
        row[2] = std::move(n.customerName);
        row[3] = std::move(n.due);
        row[4] = std::move(n.advance);
        row[5] = n.amount;
        row[6] = n.amount;
        row[7] = 1.0;
        row[8] = std::move(n.deposited);
        row[9] = std::string(kBenchAccountId);
        row[10] = std::move(type);
        insert.add(row);
    }
    insert.finish();
    timer.done(insert.rowCount());
}

struct DocumentSlot {
    Day date;
    std::int64_t sequence;
};

class DocumentLayout {
public:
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
            const std::int64_t lines = plan.lines ? kBenchLinesPerDocument : 0;
            double total = 0;
            for (std::int64_t k = 0; k < lines; ++k)
                total += benchNote(noteOfLine(d, k, plan.candidateNotes)).amount;
            const DocumentSlot slot = layout.slot(d);
            row[0] = documentNumber(slot.date, slot.sequence);
            row[1] = dateText(slot.date);
            row[2] = std::string(kBenchAccountId);
            row[3] = std::string("999-00-000000-0");
            row[4] = std::string("效能測試銀行 測試分行");
            row[5] = std::string(kWorkstationUserId);
            row[6] = lines;
            row[7] = total;
            row[8] = total;
            row[9] = std::string("benchmark");
            row[10] = std::string(kWorkstationDepNo);
            row[11] = std::string("111399");
            insert.add(row);
        }
        insert.finish();
        timer.done(insert.rowCount());
    }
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
                BenchNote n = benchNote(noteOfLine(d, k, plan.candidateNotes));
                row[0] = number;
                row[1] = std::move(n.id);
                row[2] = std::move(n.customerId);
                row[3] = std::move(n.customerName);
                row[4] = std::move(n.due);
                row[5] = std::move(n.advance);
                row[6] = n.amount;
                row[7] = 1.0;
                row[8] = n.amount;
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

} // namespace

Day benchCashingDate()
{
    return Day(std::chrono::year(2013) / 7 / 1);
}

void writeBenchData(fb::Connection& connection, const BenchPlan& plan, std::ostream& timing)
{
    writeAccount(connection);
    writeNotes(connection, plan, timing);
    writeDocuments(connection, plan, timing);
}

} // namespace nb::setup
