/*
 * Checks how document numbers are handed out: through the window, directly through
 * DocumentNumbering, and with several worker processes saving at once. A number is the header date
 * without slashes followed by at least four digits from that date's counter row in
 * TEMP_NOTEBATCHID. That row holds the next number to hand out. New only makes sure the row
 * exists; saving takes the number and advances it. The concurrent test checks that the workers
 * together got each number from 1 upwards exactly once, and that every saved header kept its line.
 */
#include "notebatch/worker_process.h"
#include "notebatch/workstation.h"

#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "notebatch/numbering.h"
#include "platform/programming_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace nb;
using nb::test::Workstation;

namespace {

class NumberingTest : public ::testing::Test {
protected:
    NumberingTest()
    {
        // Bank account B1 and its two notes, N1 and N2, which saveNewDocument ticks.
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/04/21", 2000);
    }

    // Lists B1's notes on the new document, ticks `note` and saves.
    std::string saveNewDocument(NoteBatchForm& form, const std::string& note = "N1")
    {
        masterData(form).fieldByName("ACNT_ID").setAsString("B1");
        // The note must be listed among B1's notes for the tick to reach it.
        EXPECT_TRUE(lineData(form).locate("CHK_ID", note));
        form.bsSkinDBGrid1CellClick("CHECKED");
        form.clickButton("dbSBtnSave");
        // Read after saving, so it is the allocated number.
        return masterData(form).fieldByName("MASTERBILLID").asString();
    }
    void typeDate(NoteBatchForm& form, const std::string& text)
    {
        form.MaskEdit1.setText(text);
        // Leaving the field is the step that applies the typed date to the header and to its
        // counter row.
        form.MaskEdit1Exit();
    }

    Workstation ws;
};

TEST_F(NumberingTest, TheDocumentsOfADayCountFromOne)
{
    auto form = ws.open();
    form->clickButton("dbSBtnNew1");
    // New creates the day's row with 1 but does not use it.
    EXPECT_EQ(ws.counters(), "2024/05/01=1");
    EXPECT_EQ(saveNewDocument(*form), "202405010001");
    EXPECT_EQ(ws.counters(), "2024/05/01=2");

    form->clickButton("dbSBtnNew1");
    // The second save takes 2, the value the first save advanced the counter to.
    EXPECT_EQ(saveNewDocument(*form, "N2"), "202405010002");
    EXPECT_EQ(ws.counters(), "2024/05/01=3");
    // Each line carries its own header's allocated number.
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID, ' ') from (select MASTERBILLID from NOTEBATCH_SUB order by 1)"),
              "202405010001 202405010002");
}

TEST_F(NumberingTest, TheNumberFollowsTheDateTheDocumentHasWhenPosted)
{
    auto form = ws.open();
    form->clickButton("dbSBtnNew1");
    typeDate(*form, "2024/05/09");
    // "2024/5/10" is keyed as 2024/05/10.
    typeDate(*form, "2024/5/10");
    EXPECT_EQ(ws.counters(), "2024/05/01=1 2024/05/09=1 2024/05/10=1");
    EXPECT_EQ(saveNewDocument(*form), "202405100001");
    // Only the date the header holds at save time is advanced; the rows left by the other typed
    // dates stay at 1.
    EXPECT_EQ(ws.counters(), "2024/05/01=1 2024/05/09=1 2024/05/10=2");
}

TEST_F(NumberingTest, ASavedDocumentKeepsItsNumberWhenItsDateChanges)
{
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    auto form = ws.open();
    form->clickButton("dbSBtnEdit");
    typeDate(*form, "2024/06/30");
    form->clickButton("dbSBtnSave");
    EXPECT_EQ(ws.scalar("select MASTERBILLID || ' ' || BILL_DATE from NOTEBATCH_MASTER"), "202404300001 2024/06/30");
    // Changing a saved document's date creates no counter row, and the number keeps the old date.
    EXPECT_EQ(ws.counters(), "");
}

// The counter as another program may have left it: the next number is
// always the stored one, and never below 1.
struct CounterCase {
    const char* label;
    const char* lastId; // nullptr: no row for the date
    const char* number;
    const char* counters;
};

class CounterStateTest : public ::testing::TestWithParam<CounterCase> {};

TEST_P(CounterStateTest, AllocationHandsOutTheStoredNumberAndAdvancesIt)
{
    const CounterCase& c = GetParam();
    Workstation ws;
    // A row for another date, which must come out of the allocation unchanged at 7.
    ws.sql("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/05/02', 7)");
    if (c.lastId)
        ws.sql(std::string("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/05/01', ") + c.lastId
               + ")");

    fb::Connection connection("Lodmar");
    DocumentNumbering numbering(connection);
    // A missing, 0, null or negative stored value gives 202405010001 and leaves 2. 9999 gives
    // 202405019999, and 10000 grows the number to five digits.
    EXPECT_EQ(numbering.AllocateBillNo("2024/05/01"), c.number);
    EXPECT_EQ(ws.counters(), std::string(c.counters) + " 2024/05/02=7");
    // Allocation commits its own work, leaving the connection without an open transaction.
    EXPECT_FALSE(connection.inTransaction());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CounterStateTest,
    ::testing::Values(CounterCase{"missingRow", nullptr, "202405010001", "2024/05/01=2"},
                      CounterCase{"fresh", "1", "202405010001", "2024/05/01=2"},
                      CounterCase{"zero", "0", "202405010001", "2024/05/01=2"},
                      CounterCase{"nullValue", "null", "202405010001", "2024/05/01=2"},
                      CounterCase{"negative", "-5", "202405010001", "2024/05/01=2"},
                      CounterCase{"last4Digits", "9999", "202405019999", "2024/05/01=10000"},
                      CounterCase{"fiveDigits", "10000", "2024050110000", "2024/05/01=10001"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AllocationGuardTest, AnOpenTransactionIsRefused)
{
    Workstation ws;
    ws.sql("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/05/01', 3)");
    fb::Connection connection("Lodmar");
    DocumentNumbering numbering(connection);

    // An allocation inside a caller's transaction is refused as a programming error.
    connection.startTransaction();
    EXPECT_THROW(numbering.AllocateBillNo("2024/05/01"), ProgrammingError);
    connection.rollback();
    // The refused call changed nothing, so the row still reads 3.
    EXPECT_EQ(ws.counters(), "2024/05/01=3");
}

// --- Several workstations at once ---

TEST_F(NumberingTest, WorkstationsSavingAtOnceGetDistinctNumbersAndLoseNoDocument)
{
    constexpr int kWorkers = 8;
    constexpr int kDocuments = 5;
    ws.open(); // registers the form once, before the workers race for it

    // Each document cashes a note of its own.
    std::vector<std::unique_ptr<test::WorkerProcess>> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // Each worker gets the workstation folder, its own output path, the bank account and the
        // notes it is to cash.
        std::vector<std::string> args{ws.dir(), ws.dir() + "worker" + std::to_string(w), "B1"};
        for (int d = 0; d < kDocuments; ++d) {
            const std::string note = "W" + std::to_string(w) + "-" + std::to_string(d);
            ws.addNote(note, "B1", "2024/04/20", 100);
            args.push_back(note);
        }
        workers.push_back(std::make_unique<test::WorkerProcess>(NB_WORKSTATION_WORKER, args, args[1]));
    }
    std::vector<test::WorkerProcess*> running;
    for (auto& worker : workers)
        running.push_back(worker.get());
    ASSERT_TRUE(test::runTogether(running, ws.dir()));

    std::vector<std::string> handedOut;
    for (auto& worker : workers) {
        EXPECT_TRUE(worker->succeeded());
        const auto results = worker->results();
        EXPECT_EQ(results.size(), std::size_t{kDocuments});
        for (const std::string& result : results) {
            EXPECT_TRUE(result.starts_with("stored ")) << result;
            // Strips the seven-character "stored " prefix, keeping the number.
            handedOut.push_back(result.substr(7));
        }
    }
    std::sort(handedOut.begin(), handedOut.end());
    std::vector<std::string> expected;
    for (int n = 1; n <= kWorkers * kDocuments; ++n) {
        char number[16];
        // The expected numbers run from 202405010001 to 202405010040, one for each of the 40
        // documents.
        std::snprintf(number, sizeof number, "20240501%04d", n);
        expected.push_back(number);
    }
    EXPECT_EQ(handedOut, expected) << "every number once, none skipped";

    const std::string total = std::to_string(kWorkers * kDocuments);
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), total);
    EXPECT_EQ(ws.scalar("select count(distinct MASTERBILLID) from NOTEBATCH_SUB"), total);
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB"), total);
    // No header was saved without its line.
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER m where not exists "
                        "(select 1 from NOTEBATCH_SUB s where s.MASTERBILLID = m.MASTERBILLID)"),
              "0");
    // The counter ends one past the 40 numbers handed out, at 41.
    EXPECT_EQ(ws.counters(), "2024/05/01=" + std::to_string(kWorkers * kDocuments + 1));
}

} // namespace
