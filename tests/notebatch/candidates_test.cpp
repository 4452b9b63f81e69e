/*
 * Drives NoteBatchForm through a test Workstation to check how choosing a bank account on a
 * cashing document fills the header's bank fields and rebuilds the list of candidate notes. The
 * fixture opens a new document for 2024/05/01 over notes that differ by account, due date, kind
 * and whether another document already holds them. Helpers read header and line fields and tick a
 * line through the grid's cell click. The tests cover which notes are listed, rebuilding on a
 * second choice, accounts with no notes or no bank entry, refusing to tick a held note, and
 * freeing notes when their document is edited or deleted. They also cover an older database
 * without the note index, and choices that fail and must leave the document unchanged.
 */
#include "notebatch/workstation.h"

#include "platform/date_settings.h"
#include "platform/silent_abort.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace nb;
using nb::test::Workstation;

namespace {

// A new document of 2024/05/01 and the notes around it.
class CandidatesTest : public ::testing::Test {
protected:
    // For B1 the expected list is N1, N2 and N6. N3 falls due after 2024/05/01, N4 belongs to B2
    // and N5 carries kind "2". N6 is listed even though 202404300001 holds it.
    CandidatesTest()
    {
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        ws.addBankAccount("B9", "999-000-111", "土地銀行", "1109");
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/05/01", 2500); // due on the cashing date
        ws.addNote("N3", "B1", "2024/05/02", 700);  // due a day later
        ws.addNote("N4", "B2", "2024/04/20", 800);  // another account
        ws.addNote("N5", "B1", "2024/04/20", 900, "2"); // not a note for collection
        ws.addNote("N6", "B1", "2024/04/25", 300);
        // N6 sits on another cashing document already.
        ws.addDocument("202404300001", "2024/04/30", {{"N6", "T", 300}});
        form = ws.open();
        form->clickButton("dbSBtnNew1");
    }

    // Setting ACNT_ID on the header is what brings in the bank fields and rebuilds the line list.
    void choose(const std::string& account) { masterData(*form).fieldByName("ACNT_ID").setAsString(account); }
    std::string header(const char* field) const { return masterData(*form).fieldByName(field).asString(); }
    std::string line(const char* field) const { return lineData(*form).fieldByName(field).asString(); }
    // Reads as count/amount/local amount. For N1 alone that is 1/1000/1500, because this
    // workstation's rate is 1.5.
    std::string totals() const { return header("TOTAL_COUNT") + "/" + header("TOTAL_AMOUNT") + "/" + header("TOTAL_CURRAMT"); }

    // The lines' CHK_ID in list order; the cursor ends on the first line.
    std::vector<std::string> lineIds()
    {
        std::vector<std::string> ids;
        DataSet& lines = lineData(*form);
        for (lines.first(); !lines.eof(); lines.next())
            ids.push_back(line("CHK_ID"));
        // Going back to the first line leaves later locate and line() calls starting from a known
        // cursor.
        lines.first();
        return ids;
    }
    static std::vector<std::string> sorted(std::vector<std::string> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void tick(const std::string& chkId)
    {
        // A failing ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(lineData(*form).locate("CHK_ID", chkId));
        form->bsSkinDBGrid1CellClick("CHECKED");
    }

    Workstation ws;
    std::unique_ptr<NoteBatchForm> form;
};

TEST_F(CandidatesTest, ChoosingAnAccountListsItsDueNotesUnticked)
{
    int totalWrites = 0;
    // Counts writes to TOTAL_COUNT alone; totals recomputed per line would raise the count to the
    // number of lines.
    Subscription watch = form->DataSource1.onDataChange([&](Field* field) {
        if (field && field->name() == "TOTAL_COUNT")
            ++totalWrites;
    });
    choose("B1");

    EXPECT_EQ(header("ACNT_ID"), "B1");
    EXPECT_EQ(header("ACNT_NO"), "012-345-678");
    EXPECT_EQ(header("BANK_NAME"), "台灣銀行");
    EXPECT_EQ(sorted(lineIds()), (std::vector<std::string>{"N1", "N2", "N6"}));
    EXPECT_EQ(totals(), "0/0/0");
    EXPECT_EQ(totalWrites, 1) << "the totals are worked out once, after the last line";

    DataSet& lines = lineData(*form);
    EXPECT_EQ(lines.state(), DataSetState::Browse);
    EXPECT_EQ(lines.recNo(), 1) << "the first line is current";
    ASSERT_TRUE(lines.locate("CHK_ID", std::string("N2")));
    EXPECT_EQ(line("CUST_ID"), "C-N2");
    EXPECT_EQ(line("CUST_NAME"), "客戶N2");
    EXPECT_EQ(line("EXPDATE"), "2024/04/28");
    EXPECT_EQ(line("ADVDATE"), "2024/05/01");
    EXPECT_EQ(line("CHKRAGT_DATE"), "2024/04/02");
    EXPECT_DOUBLE_EQ(lines.fieldByName("AMOUNT").asFloat(), 2500);
    // CURRAMT is AMOUNT times RATE: 2500 × 1.5 = 3750.
    EXPECT_DOUBLE_EQ(lines.fieldByName("CURRAMT").asFloat(), 3750);
    EXPECT_DOUBLE_EQ(lines.fieldByName("RATE").asFloat(), 1.5);
    // Before saving, the lines carry 20240501xxxx; a saved new document of this date is stored as
    // 202405010001, as the delete test shows.
    EXPECT_EQ(line("MASTERBILLID"), "20240501xxxx");
    EXPECT_EQ(line("KEYINTIME"), "09:00:00 00");
    EXPECT_TRUE(lines.fieldByName("MONEY_ID").isNull());
    EXPECT_TRUE(lines.fieldByName("BILL_DATE").isNull());
    EXPECT_TRUE(lines.fieldByName("REMARK").isNull());
    ASSERT_TRUE(lines.locate("CHK_ID", std::string("N6")));
    EXPECT_EQ(line("REMARK"), "已在兌現單 202404300001") << "the document holding it shows in the memo";

    int expectedRecId = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        EXPECT_EQ(line("CHECKED"), "F");
        EXPECT_EQ(lines.fieldByName("RECID").asInteger(), ++expectedRecId);
    }
}

TEST_F(CandidatesTest, ChoosingAgainRebuildsTheListForTheDateOfThatMoment)
{
    choose("B1");
    tick("N1");
    // Leaving the date field keeps the old list and totals. Only the next choice of B1 lists the
    // notes due by 2024/04/21, which leaves N1 alone, unticked, with zero totals.
    form->MaskEdit1.setText("2024/04/21");
    form->MaskEdit1Exit();
    EXPECT_EQ(lineIds().size(), 3u) << "a new date alone does not reload";
    EXPECT_EQ(totals(), "1/1000/1500");

    choose("B1");
    EXPECT_EQ(lineIds(), std::vector<std::string>{"N1"});
    EXPECT_EQ(line("CHECKED"), "F");
    EXPECT_EQ(totals(), "0/0/0");
}

TEST_F(CandidatesTest, AnAccountWithoutNotesEmptiesTheListAndKeepsTheTotals)
{
    choose("B1");
    tick("N2");
    // B9 has no notes, so the list empties, but the header still holds the totals of the ticked
    // N2: 1/2500/3750.
    choose("B9");
    EXPECT_EQ(header("ACNT_NO"), "999-000-111");
    EXPECT_EQ(header("BANK_NAME"), "土地銀行");
    EXPECT_TRUE(lineData(*form).isEmpty());
    EXPECT_EQ(totals(), "1/2500/3750");
}

TEST_F(CandidatesTest, AnAccountNotInTheBankListEmptiesTheBankFieldsAndListsItsNotes)
{
    choose("B1");
    // MAIN_ACCNO is set by hand so the test can show that an unknown account clears it instead of
    // keeping B1's ledger account.
    masterData(*form).fieldByName("MAIN_ACCNO").setAsString("1102");
    // ZZ has a note but no bank account entry.
    ws.addNote("Z1", "ZZ", "2024/04/01", 50);
    choose("ZZ");
    EXPECT_EQ(header("ACNT_ID"), "ZZ");
    // Not B1's: the voucher would debit B1's ledger account for ZZ's money.
    EXPECT_EQ(header("ACNT_NO"), "");
    EXPECT_EQ(header("BANK_NAME"), "");
    EXPECT_EQ(header("MAIN_ACCNO"), "");
    EXPECT_EQ(lineIds(), std::vector<std::string>{"Z1"});
}

TEST_F(CandidatesTest, ANoteOnAnotherDocumentCannotBeTicked)
{
    choose("B1");
    tick("N1");
    ASSERT_TRUE(lineData(*form).locate("CHK_ID", std::string("N6")));
    // The click and the space key on the held N6 each warn and abort with SilentAbort. The log
    // therefore holds the same warning twice, and the mark and totals still cover N1 only.
    EXPECT_THROW(form->bsSkinDBGrid1CellClick("CHECKED"), SilentAbort);
    EXPECT_THROW(form->bsSkinDBGrid1KeyDown(32, "CHECKED"), SilentAbort);
    EXPECT_EQ(ws.ui.log, (std::vector<std::string>(2, "warning: 票據 N6 已在兌現單 202404300001，不可重複兌現")));
    EXPECT_EQ(line("CHECKED"), "F");
    EXPECT_EQ(totals(), "1/1000/1500");
}

TEST_F(CandidatesTest, TheDocumentHoldingANoteListsItAsItsOwn)
{
    // Cancel drops the new document so the cursor can move to the stored 202404300001 and edit it.
    form->clickButton("dbSBtnCancel");
    ASSERT_TRUE(masterData(*form).locate("MASTERBILLID", std::string("202404300001")));
    form->clickButton("dbSBtnEdit");
    choose("B1");
    ASSERT_TRUE(lineData(*form).locate("CHK_ID", std::string("N6")));
    // On the document that holds N6 there is no memo, and ticking and saving raise nothing. The
    // stored line keeps its document id and an empty remark.
    EXPECT_EQ(line("REMARK"), "");
    tick("N6");
    form->clickButton("dbSBtnSave");
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID || ':' || coalesce(REMARK, '')) from NOTEBATCH_SUB where CHK_ID = 'N6'"),
              "202404300001:");
}

TEST_F(CandidatesTest, DeletingTheHoldingDocumentFreesItsNotes)
{
    form->clickButton("dbSBtnCancel");
    // The queued Yes answers the delete question. After the delete N6 has no holder, so the new
    // document can tick it and saves as 202405010001.
    ws.ui.answers = {ModalResult::Yes};
    form->clickButton("dbSBtnDelete1");
    form->clickButton("dbSBtnNew1");
    choose("B1");
    tick("N6");
    EXPECT_EQ(line("CHECKED"), "T");
    EXPECT_EQ(line("REMARK"), "");
    form->clickButton("dbSBtnSave");
    EXPECT_EQ(ws.ui.log, std::vector<std::string>{"question: 確定刪除兌現單 202404300001？"});
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID) from NOTEBATCH_SUB where CHK_ID = 'N6'"), "202405010001");
}

TEST(OlderDatabaseTest, WithoutTheIndexOfNotesTheListAndTheSaveGiveTheSameAnswers)
{
    Workstation ws;
    // With this index dropped, the two addDocument calls below can both put N1 on a document.
    ws.sql("drop index UX_NOTEBATCH_SUB_NOTE");
    ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
    ws.addNote("N1", "B1", "2024/04/20", 1000);
    ws.addNote("N2", "B1", "2024/04/21", 2500);
    ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 1000}});
    ws.addDocument("202404300002", "2024/04/30", {{"N1", "T", 1000}}); // as an older version let it happen
    auto form = ws.open();
    form->clickButton("dbSBtnNew1");
    masterData(*form).fieldByName("ACNT_ID").setAsString("B1");
    DataSet& lines = lineData(*form);
    ASSERT_TRUE(lines.locate("CHK_ID", std::string("N1")));
    // The memo names the first holder, 202404300001, although two documents hold N1.
    EXPECT_EQ(lines.fieldByName("REMARK").asString(), "已在兌現單 202404300001");
    ASSERT_TRUE(lines.locate("CHK_ID", std::string("N2")));
    EXPECT_EQ(lines.fieldByName("REMARK").asString(), "");

    ASSERT_TRUE(lines.locate("CHK_ID", std::string("N1")));
    // CHECKED is set on the dataset directly, because the grid click would refuse the held note
    // before the save is reached.
    lines.edit();
    lines.fieldByName("CHECKED").setAsString("T");
    lines.post();
    // The save is refused with the same duplicate message, prefixed by the transaction failure
    // text. No third document is stored, so the count stays at 2.
    EXPECT_THROW(form->clickButton("dbSBtnSave"), SilentAbort);
    EXPECT_EQ(ws.ui.log, std::vector<std::string>{"warning: 交易失敗..!\n票據 N1 已在兌現單 202404300001，不可重複兌現"});
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "2");
}

// A choice that fails anywhere leaves everything of the document as it was.
struct FailedChoiceCase {
    const char* label;
    // Date stored on the existing document; an empty date is one of the failure cases.
    const char* documentDate;
    std::vector<const char*> statements; // run before the choice
};

class FailedChoiceTest : public ::testing::TestWithParam<FailedChoiceCase> {};

TEST_P(FailedChoiceTest, LeavesTheDocumentAsItWas)
{
    Workstation ws;
    ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
    ws.addBankAccount("B9", "999-000-111", "土地銀行", "1109");
    ws.addNote("N1", "B1", "2024/04/20", 1000);
    ws.addNote("N2", "B1", "2024/04/21", 2500);
    ws.addNote("NX", "B9", "2024/04/22", 10);
    ws.addDocument("202404300001", GetParam().documentDate, {{"N1", "T", 1000}, {"N2", "T", 2500}});
    // Fills the stored document's bank fields so that a failed choice which half-applied B9's
    // values would show in the snapshot.
    ws.sql("update NOTEBATCH_MASTER set ACNT_NO = '012-345-678', BANK_NAME = '台灣銀行', MAIN_ACCNO = '1102'");
    auto form = ws.open();
    form->clickButton("dbSBtnEdit");
    ASSERT_TRUE(lineData(*form).locate("CHK_ID", std::string("N2")));
    // The document is now in edit with N2 unticked only in memory. The snapshot therefore also
    // checks that unsaved line changes and the cursor survive a failed choice.
    form->bsSkinDBGrid1CellClick("CHECKED"); // unticked, not yet saved
    for (const char* statement : GetParam().statements)
        ws.sql(statement);

    // Collects the header fields, the current line's CHK_ID and each line's CHK_ID=CHECKED. The
    // lines are read by row index rather than by moving the cursor.
    auto document = [&] {
        std::string text;
        for (const char* field : {"ACNT_ID", "ACNT_NO", "BANK_NAME", "MAIN_ACCNO", "TOTAL_COUNT", "TOTAL_AMOUNT",
                                  "TOTAL_CURRAMT"})
            text += masterData(*form).fieldByName(field).asString() + "|";
        DataSet& lines = lineData(*form);
        text += "current " + lines.fieldByName("CHK_ID").asString() + ":";
        for (std::size_t row = 0; row < lines.recordCount(); ++row)
            text += " " + lines.textAt(row, lines.fieldByName("CHK_ID").index()) + "="
                  + lines.textAt(row, lines.fieldByName("CHECKED").index());
        return text;
    };
    const std::string before = document();
    // The totals show N1 alone, 1/1000/1500, because N2 was unticked.
    EXPECT_EQ(before, "B1|012-345-678|台灣銀行|1102|1|1000|1500|current N2: N1=T N2=F");

    // Each case makes the choice of B9 throw at a different point: reading NX, reading the
    // document without a date, reading any note row, or asking which document holds NX.
    EXPECT_ANY_THROW(masterData(*form).fieldByName("ACNT_ID").setAsString("B9"));
    EXPECT_EQ(document(), before);
    // After the failure the header is still in edit and the lines in browse.
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit);
    EXPECT_EQ(lineData(*form).state(), DataSetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedChoiceTest,
    ::testing::Values(FailedChoiceCase{"noteWithoutAmount", "2024/04/30", {"update CHKRCV set CURRAMT = null where ID = 'NX'"}},
                      FailedChoiceCase{"documentWithoutDate", "", {}},
                      // Every row of the table then fails as it is read.
                      FailedChoiceCase{"databaseError", "2024/04/30",
                                       {"alter table CHKRCV drop CUST_NAME",
                                        "alter table CHKRCV add CUST_NAME computed by (cast(ID as integer))"}},
                      // Only the question which document holds a note fails.
                      FailedChoiceCase{"holderUnreadable", "2024/04/30",
                                       {"insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202404300009', 'NX')",
                                        "drop index IX_NOTEBATCH_SUB_MASTER",
                                        // The change log's trigger reads the column.
                                        "drop trigger NOTEBATCH_LOG_SUB",
                                        "alter table NOTEBATCH_SUB drop MASTERBILLID",
                                        "alter table NOTEBATCH_SUB add MASTERBILLID computed by (cast(CHK_ID as integer))"}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
