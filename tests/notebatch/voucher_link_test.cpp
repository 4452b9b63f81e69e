/*
 * Tests how the transfer button and saves keep a document's voucher in step with the workstation's
 * link setting. With the link on, an existing voucher brings a question, and the builder program
 * is started with the document number and "T". With the link off, the voucher is deleted by its
 * number. Each test builds its own Workstation, seeds vouchers with plain SQL, and then reads back
 * three things: the message log, the programs started, and the lines the builder script appended.
 * Later tests cover the numbers a new document is transferred under, what shows once a builder
 * ends, and a builder that cannot be started.
 */
#include "notebatch/workstation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace nb;
using nb::test::Workstation;

namespace {

constexpr const char* kDocument = "202404300001";
const std::string kQuestion = "question: 傳票已拋轉是否確定重拋. now?";

// Voucher V1 of the document: two lines, one of them without a source, and
// its header; voucher W9 of another document beside it.
void addVouchers(Workstation& ws)
{
    ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG, REMARK) values "
           "('V1', 1, :S, 'T', '兌現 202404300001')",
           {{"S", std::string(kDocument)}});
    // This line has no SOURCE_ID, yet it counts as V1's, so only removal by voucher number takes
    // it.
    ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO) values ('V1', 2)");
    ws.sql("insert into ACC_MAST (MASTERBILLID, SOURCE_ID) values ('V1', :S)", {{"S", std::string(kDocument)}});
    // W9 belongs to another document and must remain "1/1" in every case.
    ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG) values ('W9', 1, 'OTHER', 'T')");
    ws.sql("insert into ACC_MAST (MASTERBILLID, SOURCE_ID) values ('W9', 'OTHER')");
}

// Format "V1 lines/headers W9 lines/headers"; untouched it reads "2/1 1/1".
std::string voucherRows(Workstation& ws)
{
    return ws.scalar("select (select count(*) from ACC_MAIN where MASTERBILLID = 'V1') || '/' || "
                     "(select count(*) from ACC_MAST where MASTERBILLID = 'V1') || ' ' || "
                     "(select count(*) from ACC_MAIN where MASTERBILLID = 'W9') || '/' || "
                     "(select count(*) from ACC_MAST where MASTERBILLID = 'W9') from RDB$DATABASE");
}

// answer is the scripted reply to the question, if any; asks and starts are the expected question
// and builder start.
struct SyncCase {
    const char* label;
    bool linkOn;
    bool voucher;
    std::optional<int> answer;
    bool asks;
    bool starts;
};

class VoucherSyncTest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(VoucherSyncTest, TheTransferButtonFollowsTheLinkAndTheExistingVoucher)
{
    const SyncCase& c = GetParam();
    Workstation ws;
    ws.addDocument(kDocument, "2024/04/30", {{"CK1", "T", 100}});
    if (c.voucher)
        addVouchers(ws);
    ws.installVoucherBuilder();
    auto form = ws.open();
    form->CheckBox1.setChecked(c.linkOn);
    if (c.answer)
        ws.ui.answers = {*c.answer};
    // The display is read again: a memo changed meanwhile shows.
    ws.sql("update ACC_MAIN set REMARK = '重拋' where MASTERBILLID = 'V1' and LINE_NO = 1");
    // Cleared after opening, so only the transfer's messages are compared.
    ws.ui.log.clear();

    form->SpeedButton8Click();

    EXPECT_EQ(ws.ui.log, c.asks ? std::vector<std::string>{kQuestion} : std::vector<std::string>{});
    // Only link on with a voucher keeps V1; even a No answer keeps it, and the field shows the
    // remark updated after opening, not the one at opening.
    const bool kept = c.voucher && c.linkOn;
    EXPECT_EQ(form->ED_SourceID.text(), kept ? "V1" : "");
    EXPECT_EQ(form->ED_SourceMark.text(), kept ? "重拋" : "");
    if (c.voucher) {
        EXPECT_EQ(voucherRows(ws), kept ? "2/1 1/1" : "0/0 1/1") << "removed by voucher number, all its lines";
    }
    if (c.starts) {
        // The window starts the builder by path with the document number and "T"; the script logs
        // them as "number|T".
        const std::vector<std::string> call{ws.dir() + "NoteBatchToAcc", kDocument, "T"};
        EXPECT_EQ(ws.programsStarted, std::vector<std::vector<std::string>>{call});
        EXPECT_EQ(ws.voucherBuilderCalls(1), std::vector<std::string>{std::string(kDocument) + "|T"});
    } else {
        EXPECT_TRUE(ws.programsStarted.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VoucherSyncTest,
                         ::testing::Values(SyncCase{"onWithoutVoucher", true, false, std::nullopt, false, true},
                                           SyncCase{"onVoucherAnsweredNo", true, true, ModalResult::No, true, false},
                                           SyncCase{"onVoucherAnsweredYes", true, true, ModalResult::Yes, true, true},
                                           SyncCase{"offVoucherRemoved", false, true, std::nullopt, false, false},
                                           SyncCase{"offWithoutVoucher", false, false, std::nullopt, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Neither CheckBox1 nor installVoucherBuilder is set up; the workstation record's ACC_LINK "N"
// alone makes a plain edit-and-save delete V1 (W9 stays), start nothing, and say nothing.
TEST(VoucherLinkTest, AWorkstationWithoutTheLinkRemovesTheVoucherAtEverySave)
{
    Workstation ws;
    ws.writeWorkstationRecord("D01", "N");
    ws.writeFile("Bill.ini", "[FormNoteBatch]\nacc_check=1\n");
    ws.addNote("CK1", "B1", "2024/04/20", 100);
    ws.addDocument(kDocument, "2024/04/30", {{"CK1", "T", 100}});
    addVouchers(ws);
    auto form = ws.open();
    EXPECT_EQ(form->ED_SourceID.text(), "V1");

    form->clickButton("dbSBtnEdit");
    form->clickButton("dbSBtnSave");
    EXPECT_EQ(voucherRows(ws), "0/0 1/1");
    EXPECT_EQ(form->ED_SourceID.text(), "");
    EXPECT_TRUE(ws.programsStarted.empty());
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
}

// Three transfers: with no document the number is empty ("|T"); after New it is the provisional
// number, and after the save the final one.
TEST(VoucherLinkTest, ANewDocumentIsTransferredUnderTheNumberItHasAtThatMoment)
{
    Workstation ws;
    ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
    ws.addNote("N1", "B1", "2024/04/20", 1000);
    ws.installVoucherBuilder();
    auto form = ws.open();
    form->CheckBox1.setChecked(true);
    form->SpeedButton8Click(); // no document at all
    form->clickButton("dbSBtnNew1");
    form->SpeedButton8Click(); // the provisional number
    masterData(*form).fieldByName("ACNT_ID").setAsString("B1");
    ASSERT_TRUE(lineData(*form).locate("CHK_ID", std::string("N1")));
    // The cell click ticks N1, giving the new document one line to save.
    form->bsSkinDBGrid1CellClick("CHECKED");
    form->clickButton("dbSBtnSave"); // after the save: the final number

    // Each start is a process of its own, so the calls may arrive in any order.
    auto calls = ws.voucherBuilderCalls(3);
    // Sorting gives a fixed order: "...0001" before "...xxxx" since '0' is below 'x', and "|T"
    // last since '|' is above every digit.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"202405010001|T", "20240501xxxx|T", "|T"}));
    EXPECT_EQ(form->ED_SourceID.text(), "") << "shown before the builder has made the voucher";
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
}

TEST(VoucherLinkTest, TheVoucherShowsOnceTheBuilderHasEndedIfItsDocumentIsStillShown)
{
    Workstation ws;
    ws.addDocument(kDocument, "2024/04/30", {{"CK1", "T", 100}});
    ws.addDocument("202405010001", "2024/05/01", {{"CK2", "T", 200}});
    ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG, REMARK) values "
           "('W2', 1, '202405010001', 'T', 'before')");
    ws.installVoucherBuilder();
    auto form = ws.open();
    form->CheckBox1.setChecked(true);
    // No voucher yet, so no question; the builder starts and nothing is shown.
    form->SpeedButton8Click();
    EXPECT_EQ(form->ED_SourceID.text(), "");

    // What the builder wrote before it ended.
    ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG, REMARK) values "
           "('V9', 1, :S, 'T', '應收票據兌現')",
           {{"S", std::string(kDocument)}});
    // Running the end callback re-reads the shown document and picks up V9 with its remark.
    ws.awaitProgramEnds();
    EXPECT_EQ(form->ED_SourceID.text(), "V9");
    EXPECT_EQ(form->ED_SourceMark.text(), "應收票據兌現");

    // Once the clerk has moved on, the end of a builder changes nothing shown.
    ws.ui.answers = {ModalResult::Yes};
    // V9 now exists, so this transfer asks; Yes starts a second builder before the window moves
    // on.
    form->SpeedButton8Click();
    form->clickButton("dbSBtnNext");
    EXPECT_EQ(form->ED_SourceMark.text(), "before");
    ws.sql("update ACC_MAIN set REMARK = 'after' where MASTERBILLID = 'W2'");
    // The builder's end leaves "before" shown although W2 now reads "after", and the log holds
    // only the one question.
    ws.awaitProgramEnds();
    EXPECT_EQ(form->ED_SourceMark.text(), "before");
    EXPECT_EQ(ws.ui.log, std::vector<std::string>{kQuestion});
}

// No builder script is installed, so the start fails. The attempt is still recorded, nothing is
// thrown, and one error naming the program path and document is logged.
TEST(VoucherLinkTest, ABuilderThatCannotBeStartedIsReportedOnce)
{
    Workstation ws;
    ws.addDocument(kDocument, "2024/04/30", {{"CK1", "T", 100}});
    auto form = ws.open();
    form->CheckBox1.setChecked(true);
    EXPECT_NO_THROW(form->SpeedButton8Click());
    EXPECT_EQ(ws.programsStarted.size(), 1u);
    ASSERT_EQ(ws.ui.log.size(), 1u);
    EXPECT_EQ(ws.ui.log[0], "error: 無法啟動傳票拋轉程式 " + ws.dir() + "NoteBatchToAcc，兌現單 " + kDocument
                                + " 的傳票未產生。");
}

} // namespace
