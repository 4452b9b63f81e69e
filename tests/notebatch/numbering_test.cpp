#include "notebatch/workstation.h"

#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "notebatch/numbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace nb;
using nb::test::Workstation;

namespace {

class NumberingTest : public ::testing::Test {
protected:
    NumberingTest()
    {
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        ws.addNote("N1", "B1", "2024/04/20", 1000);
    }

    // Lists B1's notes on the new document, ticks the first and saves.
    std::string saveNewDocument(NoteBatchForm& form)
    {
        form.CDS_NoteBatchMaster.fieldByName("ACNT_ID").setAsString("B1");
        form.bsSkinDBGrid1CellClick("CHECKED");
        form.clickButton("dbSBtnSave");
        return form.CDS_NoteBatchMaster.fieldByName("MASTERBILLID").asString();
    }
    void typeDate(NoteBatchForm& form, const std::string& text)
    {
        form.MaskEdit1.setText(text);
        form.MaskEdit1Exit();
    }

    Workstation ws;
};

TEST_F(NumberingTest, TheDocumentsOfADayCountFromOne)
{
    auto form = ws.open();
    form->clickButton("dbSBtnNew1");
    EXPECT_EQ(ws.counters(), "2024/05/01=1");
    EXPECT_EQ(saveNewDocument(*form), "202405010001");
    EXPECT_EQ(ws.counters(), "2024/05/01=2");

    form->clickButton("dbSBtnNew1");
    EXPECT_EQ(saveNewDocument(*form), "202405010002");
    EXPECT_EQ(ws.counters(), "2024/05/01=3");
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID, ' ') from (select MASTERBILLID from NOTEBATCH_SUB order by 1)"),
              "202405010001 202405010002");
}

TEST_F(NumberingTest, TheNumberFollowsTheDateTheDocumentHasWhenPosted)
{
    auto form = ws.open();
    form->clickButton("dbSBtnNew1");
    typeDate(*form, "2024/05/09");
    typeDate(*form, "2024/5/10");
    EXPECT_EQ(ws.counters(), "2024/05/01=1 2024/05/09=1 2024/05/10=1");
    EXPECT_EQ(saveNewDocument(*form), "202405100001");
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
    ws.sql("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/05/02', 7)");
    if (c.lastId)
        ws.sql(std::string("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/05/01', ") + c.lastId
               + ")");

    fb::Connection connection("Lodmar");
    fb::Query counterQuery(connection, "SQL_ID");
    DocumentNumbering numbering(connection, counterQuery);
    EXPECT_EQ(numbering.AllocateBillNo("TEMP_NOTEBATCHID", "2024/05/01"), c.number);
    EXPECT_EQ(ws.counters(), std::string(c.counters) + " 2024/05/02=7");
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

TEST(AllocationGuardTest, AnOpenTransactionOrAStrangeTableNameIsRefused)
{
    Workstation ws;
    ws.sql("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values ('2024/05/01', 3)");
    fb::Connection connection("Lodmar");
    fb::Query counterQuery(connection, "SQL_ID");
    DocumentNumbering numbering(connection, counterQuery);

    connection.startTransaction();
    EXPECT_THROW(numbering.AllocateBillNo("TEMP_NOTEBATCHID", "2024/05/01"), std::logic_error);
    connection.rollback();
    EXPECT_THROW(numbering.AllocateBillNo("TEMP_NOTEBATCHID WHERE 1=1 --", "2024/05/01"), std::invalid_argument);
    EXPECT_EQ(ws.counters(), "2024/05/01=3");
}

// --- Several workstations at once ---

class Worker {
public:
    Worker(const std::string& folder, int documents, std::string output) : output_(std::move(output))
    {
        const std::string count = std::to_string(documents);
        std::vector<std::string> args{NB_NUMBERING_WORKER, folder, count, output_};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, NB_NUMBERING_WORKER, nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    ~Worker()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool started() const { return pid_ > 0; }
    bool ready() const { return std::filesystem::exists(output_ + ".ready"); }
    // True once the worker has ended; its exit status is then known.
    bool poll()
    {
        if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_)
            exited_ = true;
        return exited_;
    }
    bool succeeded() const { return exited_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }
    std::vector<std::string> numbers() const
    {
        std::vector<std::string> lines;
        std::ifstream in(output_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string output_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST_F(NumberingTest, WorkstationsSavingAtOnceGetDistinctNumbersAndLoseNoDocument)
{
    constexpr int kWorkers = 8;
    constexpr int kDocuments = 5;
    ws.open(); // registers the form once, before the workers race for it

    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.push_back(std::make_unique<Worker>(ws.dir(), kDocuments, ws.dir() + "worker" + std::to_string(i)));
        ASSERT_TRUE(workers.back()->started());
    }
    auto all = [&](auto test) { return std::all_of(workers.begin(), workers.end(), [&](auto& w) { return test(*w); }); };
    ASSERT_TRUE(waitUntil([&] { return all([](Worker& w) { return w.ready() || w.poll(); }); }, std::chrono::seconds(120)));
    test::writeTextFile(ws.dir() + "go", "");
    ASSERT_TRUE(waitUntil([&] { return all([](Worker& w) { return w.poll(); }); }, std::chrono::seconds(240)));

    std::vector<std::string> handedOut;
    for (auto& worker : workers) {
        EXPECT_TRUE(worker->succeeded());
        const auto numbers = worker->numbers();
        EXPECT_EQ(numbers.size(), std::size_t{kDocuments});
        handedOut.insert(handedOut.end(), numbers.begin(), numbers.end());
    }
    std::sort(handedOut.begin(), handedOut.end());
    std::vector<std::string> expected;
    for (int n = 1; n <= kWorkers * kDocuments; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "20240501%04d", n);
        expected.push_back(number);
    }
    EXPECT_EQ(handedOut, expected) << "every number once, none skipped";

    const std::string total = std::to_string(kWorkers * kDocuments);
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), total);
    EXPECT_EQ(ws.scalar("select count(distinct MASTERBILLID) from NOTEBATCH_SUB"), total);
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB"), total);
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER m where not exists "
                        "(select 1 from NOTEBATCH_SUB s where s.MASTERBILLID = m.MASTERBILLID)"),
              "0");
    EXPECT_EQ(ws.counters(), "2024/05/01=" + std::to_string(kWorkers * kDocuments + 1));
}

} // namespace
