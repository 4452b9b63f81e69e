// Two workstations saving documents that hold the same note at the same
// moment, each in a process of its own on one database.
#include "notebatch/worker_process.h"
#include "notebatch/workstation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace nb;
using nb::test::WorkerProcess;
using nb::test::Workstation;

namespace {

struct SameNoteCase {
    const char* label;
    const char* account;
    bool inBankList;
    // How an earlier version left the index of notes; nothing: as made now.
    const char* olderIndex = nullptr;
};

class SameNoteTest : public ::testing::TestWithParam<SameNoteCase> {};

TEST_P(SameNoteTest, OnlyOneOfTwoDocumentsSavedAtOnceTakesTheNote)
{
    const std::string account = GetParam().account;
    Workstation ws;
    if (const char* olderIndex = GetParam().olderIndex) {
        ws.sql("drop index UX_NOTEBATCH_SUB_NOTE");
        if (*olderIndex)
            ws.sql(olderIndex);
    }
    if (GetParam().inBankList)
        ws.addBankAccount(account, "012-345-678", "台灣銀行", "1102");
    for (const char* note : {"N1", "N2", "N3"})
        ws.addNote(note, account, "2024/04/20", 1000);
    // A transaction that wrote lines takes a while to commit, after its
    // checks: both saves have checked before either is seen.
    ws.sql("create trigger TEST_MARK_LINES for NOTEBATCH_SUB after insert as "
           "begin rdb$set_context('USER_TRANSACTION', 'LINES', 1); end");
    ws.sql("create trigger TEST_SLOW_COMMIT on transaction commit as declare i integer = 0; "
           "begin if (rdb$get_context('USER_TRANSACTION', 'LINES') is not null) then "
           "while (i < 1500000) do i = i + 1; end");
    ws.open(); // registers the form once, before the workers race for it

    WorkerProcess first(NB_WORKSTATION_WORKER, {ws.dir(), ws.dir() + "first", account, "N1,N2"}, ws.dir() + "first");
    WorkerProcess second(NB_WORKSTATION_WORKER, {ws.dir(), ws.dir() + "second", account, "N1,N3"}, ws.dir() + "second");
    ASSERT_TRUE(test::runTogether({&first, &second}, ws.dir()));
    ASSERT_TRUE(first.succeeded());
    ASSERT_TRUE(second.succeeded());

    std::vector<std::string> results{first.results().at(0), second.results().at(0)};
    std::sort(results.begin(), results.end()); // "refused ..." before "stored ..."
    ASSERT_TRUE(results[1].starts_with("stored ")) << results[0] << "\n" << results[1];
    const std::string stored = results[1].substr(7);
    EXPECT_EQ(results[0], "refused warning: 交易失敗..! / 票據 N1 已在兌現單 " + stored + "，不可重複兌現");

    EXPECT_EQ(ws.scalar("select list(MASTERBILLID) from NOTEBATCH_MASTER"), stored) << "nothing of the other";
    EXPECT_EQ(ws.scalar("select list(distinct MASTERBILLID) from NOTEBATCH_SUB"), stored);
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB where CHK_ID = 'N1'"), "1");
}

INSTANTIATE_TEST_SUITE_P(Accounts, SameNoteTest,
                         ::testing::Values(SameNoteCase{"listedAccount", "B1", true},
                                           // No bank account row to take turns on.
                                           SameNoteCase{"accountNotInTheBankList", "ZZ", false},
                                           // Databases of earlier versions.
                                           SameNoteCase{"plainIndexOfNotes", "B1", true,
                                                        "create index IX_NOTEBATCH_SUB_NOTE on NOTEBATCH_SUB (CHK_ID)"},
                                           SameNoteCase{"noIndexOfNotes", "B1", true, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
