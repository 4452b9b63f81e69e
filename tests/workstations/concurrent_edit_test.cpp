// Two workstations on one document, each in a process of its own: a save
// never replaces what its window did not see.
#include "notebatch/worker_process.h"
#include "notebatch/workstation.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nb {
namespace {

using test::WorkerProcess;
using test::Workstation;

// The document both workstations work on. It starts with notes N1 and N2 ticked.
const std::string kDocument = "202404300001";

class ConcurrentEdit : public ::testing::Test {
protected:
    // Three notes of 1000 on account B1. kDocument holds N1 and N2, and 202405020001 holds N3, so
    // there is a document to show after kDocument is gone.
    ConcurrentEdit()
    {
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        for (const char* note : {"N1", "N2", "N3"})
            ws.addNote(note, "B1", "2024/04/20", 1000);
        ws.addDocument(kDocument, "2024/04/30", {{"N1", "T", 1000}, {"N2", "T", 1000}});
        ws.addDocument("202405020001", "2024/05/02", {{"N3", "T", 1000}});
    }

    // Starts an editing worker on kDocument with the given change. Its output file is named after
    // the worker inside the workstation folder.
    WorkerProcess editor(const std::string& name, const std::string& change)
    {
        return WorkerProcess(NB_EDITING_WORKER, {ws.dir(), ws.dir() + name, kDocument, change}, ws.dir() + name);
    }
    // Memo, total count and note ids sorted by CHK_ID, joined by '|' so the whole document
    // compares as one string.
    std::string stored()
    {
        return ws.scalar("select coalesce(NOTE, '') || '|' || TOTAL_COUNT || '|' || (select list(CHK_ID) from "
                         "(select CHK_ID from NOTEBATCH_SUB where MASTERBILLID = :ID order by 1)) "
                         "from NOTEBATCH_MASTER where MASTERBILLID = :ID",
                         {{"ID", kDocument}});
    }

    Workstation ws;
};

TEST_F(ConcurrentEdit, ADocumentDeletedWhileAnotherWorkstationEditsItStaysDeleted)
{
    auto deleting = ws.open(); // registers the form before the worker opens
    WorkerProcess editing = editor("editing", "memo=B's memo");
    // Waits up to 120 s for the worker to be ready or to exit. The next check tells the two apart,
    // so an early exit fails here.
    ASSERT_TRUE(test::waitUntil([&] { return editing.ready() || editing.poll(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(editing.ready());

    // Answers Yes to the delete confirmation.
    ws.ui.answers = {ModalResult::Yes};
    deleting->clickButton("dbSBtnDelete1");
    ASSERT_TRUE(test::runTogether({&editing}, ws.dir()));
    ASSERT_TRUE(editing.succeeded());

    // The worker's save is refused, and its window then moves on to the remaining document and its
    // note N3.
    EXPECT_EQ(editing.results(),
              (std::vector<std::string>{"refused warning: 交易失敗..! / 兌現單 " + kDocument
                                            + " 已被其他工作站刪除，此次修改未儲存",
                                        "shows 202405020001 N3"}));
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER where MASTERBILLID = :ID", {{"ID", kDocument}}), "0");
    // Neither the header nor the lines of the deleted document come back.
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB where MASTERBILLID = :ID", {{"ID", kDocument}}), "0");
}

TEST_F(ConcurrentEdit, OfTwoEditsSavedAtOnceOneIsStoredAndTheOtherRefused)
{
    // A transaction that wrote lines takes a while to commit, after its
    // check: the other save meets it holding the document.
    ws.sql("create trigger TEST_MARK_LINES for NOTEBATCH_SUB after insert as "
           "begin rdb$set_context('USER_TRANSACTION', 'LINES', 1); end");
    // The loop runs only in a transaction whose first trigger set LINES, which means it inserted
    // lines. Only such saves commit slowly, keeping the document held while the other save checks.
    ws.sql("create trigger TEST_SLOW_COMMIT on transaction commit as declare i integer = 0; "
           "begin if (rdb$get_context('USER_TRANSACTION', 'LINES') is not null) then "
           "while (i < 1500000) do i = i + 1; end");
    ws.open();
    WorkerProcess unticking = editor("unticking", "untick=N2");
    WorkerProcess typing = editor("typing", "memo=B's memo");
    ASSERT_TRUE(test::runTogether({&unticking, &typing}, ws.dir()));
    ASSERT_TRUE(unticking.succeeded());
    ASSERT_TRUE(typing.succeeded());

    const auto untickResult = unticking.results();
    const auto typeResult = typing.results();
    ASSERT_EQ(untickResult.size(), 2u);
    ASSERT_EQ(typeResult.size(), 2u);
    // The untick worker's first line decides who won; the other worker is the loser whose refusal
    // is checked.
    const bool untickWon = untickResult[0] == "stored " + kDocument;
    const auto& loser = untickWon ? typeResult : untickResult;
    EXPECT_TRUE(untickWon || typeResult[0] == "stored " + kDocument) << untickResult[0] << "\n" << typeResult[0];
    EXPECT_EQ(loser[0], "refused warning: 交易失敗..! / 兌現單 " + kDocument + " 已被其他工作站修改，此次修改未儲存");

    // The database holds the winner's document whole, and the loser's
    // window shows it.
    EXPECT_EQ(stored(), untickWon ? "|1|N1" : "B's memo|2|N1,N2");
    EXPECT_EQ(loser[1], untickWon ? "shows " + kDocument + " N1" : "shows " + kDocument + " N1,N2");
}

} // namespace
} // namespace nb
