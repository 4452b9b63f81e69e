// Workstations killed (kill -9) while they save, over and over: the database
// never holds part of a document, every number a workstation reported as
// saved is stored, and a workstation started afterwards saves normally.
#include "notebatch/workstation.h"
#include "support/child_process.h"
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

namespace nb {
namespace {

using test::Workstation;

// One run of the workstation worker: it saves a document of today on
// account B1 for each note named, that note ticked, and writes what became
// of each save, one a line, to `output`.
struct SavingWorkstation {
    SavingWorkstation(const std::string& folder, const std::vector<std::string>& notes, const std::string& output)
        : output(output), process(arguments(folder, notes, output))
    {
    }
    static std::vector<std::string> arguments(const std::string& folder, const std::vector<std::string>& notes,
                                              const std::string& output)
    {
        std::vector<std::string> args{NB_WORKSTATION_WORKER, folder, output, "B1"};
        args.insert(args.end(), notes.begin(), notes.end());
        return args;
    }
    // Once its window is open and it waits for the start.
    bool ready() const { return std::filesystem::exists(output + ".ready"); }
    // The numbers of the documents it reported stored.
    std::vector<std::string> numbers() const
    {
        std::vector<std::string> stored;
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("stored ", 0) == 0)
                stored.push_back(line.substr(7));
        return stored;
    }

    std::string output;
    test::ChildProcess process;
};

TEST(KillDuringSave, NoPartialDocumentNoLostNumberAndTheNextWorkstationSaves)
{
    // The embedded engine keeps its lock table behind a mutex the processes
    // share that does not survive its holder: a process killed while it
    // holds it stops every other process of the database. Only a server
    // keeps the engine out of the processes that are killed.
    if (!test::testServer())
        GTEST_SKIP() << "kill -9 runs against the Firebird server only (scripts/test-server)";
    constexpr int kRounds = 12;
    constexpr int kNotesPerRound = 40;
    Workstation ws;
    ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
    // A note of its own for every document a round may save, and for the
    // documents saved after the rounds.
    const auto notes = [](const std::string& prefix, int count) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(prefix + std::to_string(i));
        return ids;
    };
    for (int round = 0; round <= kRounds; ++round)
        for (const auto& id : notes("R" + std::to_string(round) + "N", kNotesPerRound))
            ws.addNote(id, "B1", "2024/04/20", 1000);
    ws.open(); // registers the form once
    test::writeTextFile(ws.dir() + "go", "");

    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> killAfterMs(0, 250);
    std::set<std::string> reportedSaved;
    for (int round = 0; round < kRounds; ++round) {
        SavingWorkstation worker(ws.dir(), notes("R" + std::to_string(round) + "N", kNotesPerRound),
                                 ws.dir() + "round" + std::to_string(round));
        ASSERT_TRUE(worker.process.started());
        ASSERT_TRUE(test::waitUntil([&] { return worker.ready() || !worker.process.running(); },
                                    std::chrono::seconds(60), std::chrono::milliseconds(5)));
        ASSERT_TRUE(worker.process.running()) << worker.process.describeEnd();
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        worker.process.kill();
        for (const auto& number : worker.numbers())
            reportedSaved.insert(number);
    }

    SavingWorkstation after(ws.dir(), notes("R" + std::to_string(kRounds) + "N", 3), ws.dir() + "after");
    ASSERT_TRUE(after.process.waitFor(std::chrono::seconds(120)));
    ASSERT_TRUE(after.process.exitedWith(0)) << "a workstation started after the kills saves normally: "
                                             << after.process.describeEnd();
    EXPECT_EQ(after.numbers().size(), 3u);
    for (const auto& number : after.numbers())
        reportedSaved.insert(number);

    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER m where m.TOTAL_COUNT <> 1 or 1 <> "
                        "(select count(*) from NOTEBATCH_SUB s where s.MASTERBILLID = m.MASTERBILLID)"),
              "0")
        << "every stored header has exactly its one line";
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB s where not exists "
                        "(select 1 from NOTEBATCH_MASTER m where m.MASTERBILLID = s.MASTERBILLID)"),
              "0")
        << "no line without its header";
    for (const auto& number : reportedSaved)
        EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER where MASTERBILLID = :ID", {{"ID", number}}), "1")
            << number << " was reported saved";
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER where cast(substring(MASTERBILLID from 9) as "
                        "integer) >= (select LAST_ID from TEMP_NOTEBATCHID where BILL_DATE = '2024/05/01')"),
              "0")
        << "the counter is past every stored number";
}

} // namespace
} // namespace nb
