// Which documents owe a new voucher: marked by the save, shown by the
// window, told to the clerk, and dropped with the voucher or the document.
#include "notebatch/workstation.h"

#include "data/firebird/database_error.h"
#include "notebatch/voucher_due.h"

#include <gtest/gtest.h>

#include <functional>

using namespace nb;
using nb::test::Workstation;

namespace {

// Every fixture helper defaults to this number, and addVoucher ties V1 to it through SOURCE_ID.
constexpr const char* kDocument = "202404300001";
// The exact log entry for the re-transfer question; a save or transfer writes it whenever a
// voucher already exists with the link on.
const std::string kQuestion = "question: 傳票已拋轉是否確定重拋. now?";
// Shown in ED_SourceMark when the document is marked due and a voucher exists.
const std::string kStaleText = "傳票與單據不符，需重新拋轉";
// Shown in ED_SourceMark when the document is marked due and has no voucher.
const std::string kOwedText = "傳票尚未產生，需重新拋轉";

// A stored document of B1 cashing N1 and N2, as the window would store it,
// optionally with its voucher V1. Open to the cases that change it.
class VoucherDueTest : public ::testing::Test {
public:
    // Stores both notes ticked ("T"), so the document's totals count both. MAIN_ACCNO is set equal
    // to B1's BANKSUB 1102, so a case can make them differ by changing BANKSUB alone.
    VoucherDueTest()
    {
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/04/25", 2500);
        ws.addDocument(kDocument, "2024/04/30", {{"N1", "T", 1000}, {"N2", "T", 2500}});
        // No where clause: every master row is updated, and only this one exists yet.
        ws.sql("update NOTEBATCH_MASTER set MAIN_ACCNO = '1102'");
        ws.installVoucherBuilder();
    }

    void addVoucher()
    {
        ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG, REMARK) values "
               "('V1', 1, :S, 'T', '應收票據兌現')",
               {{"S", std::string(kDocument)}});
        ws.sql("insert into ACC_MAIN (MASTERBILLID, LINE_NO, SOURCE_ID, SOURCE_FLAG) values ('V1', 2, :S, 'T')",
               {{"S", std::string(kDocument)}});
        ws.sql("insert into ACC_MAST (MASTERBILLID, SOURCE_ID) values ('V1', :S)", {{"S", std::string(kDocument)}});
    }
    // Writes the mark straight into the table, the way a save would leave it, without going
    // through the window.
    void markDue(const std::string& documentNo = kDocument)
    {
        ws.sql("insert into NOTEBATCH_VOUCHER_DUE (MASTERBILLID, DUE_SINCE) values (:N, current_timestamp)",
               {{"N", documentNo}});
    }
    // Compares the count against exactly "1", so two marks for the same number would not read as
    // due.
    bool due(const std::string& documentNo = kDocument)
    {
        return ws.scalar("select count(*) from NOTEBATCH_VOUCHER_DUE where MASTERBILLID = :N", {{"N", documentNo}})
               == "1";
    }
    // Returns "lines/headers" of V1, e.g. "2/1" after addVoucher and "0/0" once it is removed.
    std::string voucherRows()
    {
        return ws.scalar("select (select count(*) from ACC_MAIN where MASTERBILLID = 'V1') || '/' || "
                         "(select count(*) from ACC_MAST where MASTERBILLID = 'V1') from RDB$DATABASE");
    }

    // The link is set after FormCreate has run, and the log is cleared so that only messages from
    // the step under test are compared.
    void openWithLink(bool linkOn)
    {
        form = ws.open();
        form->CheckBox1.setChecked(linkOn);
        ws.ui.log.clear();
    }
    // ASSERT_TRUE in a void helper returns from the helper only; a missing note fails the test,
    // but the caller goes on.
    void setMark(const std::string& chkId, const std::string& mark)
    {
        DataSet& lines = lineData(*form);
        ASSERT_TRUE(lines.locate("CHK_ID", chkId));
        lines.edit();
        lines.fieldByName("CHECKED").setAsString(mark);
        lines.post();
    }
    // Edit is clicked first so the master can take the value; nothing is posted here, so save() is
    // what stores it.
    void setHeader(const char* field, const std::string& value)
    {
        form->clickButton("dbSBtnEdit");
        masterData(*form).fieldByName(field).setAsString(value);
    }
    void save() { form->clickButton("dbSBtnSave"); }

    // Declared before form, so form is destroyed first and never outlives the workstation it uses.
    Workstation ws;
    std::unique_ptr<NoteBatchForm> form;
};

// voucher: V1 exists before the window opens; change: the edit made after opening; marked: whether
// the save should leave the document due.
struct SaveCase {
    const char* label;
    bool voucher;
    std::function<void(VoucherDueTest&)> change;
    bool marked;
};

class SaveMarkTest : public VoucherDueTest, public ::testing::WithParamInterface<SaveCase> {};

// Trace for noteUnticked: voucher and marked, so the log is {question, stale warning}, the mark
// shows the stale text, and both fields alert. For memoWithoutVoucher there is no log, the mark
// shows the owed text, and only the mark alerts.
TEST_P(SaveMarkTest, ASaveWithTheLinkOnMarksTheVoucherWhenWhatItIsMadeOfChanged)
{
    const SaveCase& c = GetParam();
    if (c.voucher)
        addVoucher();
    openWithLink(true);
    c.change(*this);
    save();

    EXPECT_EQ(due(), c.marked);
    std::vector<std::string> told;
    if (c.voucher)
        told.push_back(kQuestion);
    if (c.voucher && c.marked)
        told.push_back("warning: " + staleVoucherMessage(kDocument));
    EXPECT_EQ(ws.ui.log, told);
    EXPECT_EQ(form->ED_SourceID.text(), c.voucher ? "V1" : "");
    // Unmarked shows the voucher's line-1 remark, or blank without one; marked shows the stale
    // text with a voucher and the owed text without.
    EXPECT_EQ(form->ED_SourceMark.text(), !c.marked ? (c.voucher ? "應收票據兌現" : "")
                                          : c.voucher ? kStaleText : kOwedText);
    EXPECT_EQ(form->ED_SourceMark.alerting(), c.marked);
    EXPECT_EQ(form->ED_SourceID.alerting(), c.marked && c.voucher);
}

// memoOfACurrentVoucher expects no mark, so a memo edit alone never marks. ledgerAccountChanged
// changes BANKSUB under the open window and uses a memo edit only to make the save; its mark comes
// from the ledger code.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveMarkTest,
    ::testing::Values(
        SaveCase{"memoOfACurrentVoucher", true, [](VoucherDueTest& t) { t.setHeader("NOTE", "memo"); }, false},
        SaveCase{"memoWithoutVoucher", false, [](VoucherDueTest& t) { t.setHeader("NOTE", "memo"); }, true},
        SaveCase{"noteUnticked", true, [](VoucherDueTest& t) { t.setMark("N2", "F"); }, true},
        SaveCase{"dateChanged", true, [](VoucherDueTest& t) { t.setHeader("BILL_DATE", "2024/05/01"); }, true},
        SaveCase{"ledgerAccountChanged", true,
                 [](VoucherDueTest& t) {
                     t.ws.sql("update BANK_ACCOUNT set BANKSUB = '1103'");
                     t.setHeader("NOTE", "memo");
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.label); });

// Marks persist in the table, so each shown document reads its own mark. The first has V1 and
// shows the stale text; the next has no voucher and shows the owed text, with only the mark
// alerting.
TEST_F(VoucherDueTest, AStaleOrOwedVoucherIsStillShownSoAfterTheWindowIsReopened)
{
    addVoucher();
    ws.addDocument("202405010001", "2024/05/01", {{"N9", "T", 10}});
    markDue(kDocument);
    markDue("202405010001");
    openWithLink(true);
    EXPECT_EQ(form->ED_SourceID.text(), "V1");
    EXPECT_EQ(form->ED_SourceMark.text(), kStaleText);
    EXPECT_TRUE(form->ED_SourceID.alerting());

    form->clickButton("dbSBtnNext");
    EXPECT_EQ(form->ED_SourceID.text(), "");
    EXPECT_EQ(form->ED_SourceMark.text(), kOwedText);
    EXPECT_FALSE(form->ED_SourceID.alerting());
    EXPECT_TRUE(form->ED_SourceMark.alerting());

    // Once the mark is gone, the voucher is current again.
    ws.sql("delete from NOTEBATCH_VOUCHER_DUE");
    // After the marks are deleted, Prior re-reads the document: remark back, no alerts. The empty
    // log shows that navigating writes no messages.
    form->clickButton("dbSBtnPrior");
    EXPECT_EQ(form->ED_SourceMark.text(), "應收票據兌現");
    EXPECT_FALSE(form->ED_SourceMark.alerting());
    EXPECT_FALSE(form->ED_SourceID.alerting());
    EXPECT_TRUE(ws.ui.log.empty()) << ws.ui.last();
}

// The save gives the new document the number 202405010001, and it is marked due at once. The
// warning waits for the builder's end, so the log stays empty here.
TEST_F(VoucherDueTest, ANewDocumentOwesItsVoucherUntilTheBuilderHasMadeIt)
{
    ws.addNote("N3", "B1", "2024/04/28", 300);
    openWithLink(true);
    form->clickButton("dbSBtnNew1");
    masterData(*form).fieldByName("ACNT_ID").setAsString("B1");
    setMark("N3", "T");
    save();
    EXPECT_TRUE(due("202405010001"));
    EXPECT_EQ(form->ED_SourceMark.text(), kOwedText);
    EXPECT_TRUE(ws.ui.log.empty()) << "told once the builder has ended";
}

// told picks the message expected when the builder ends: the stale or owed warning, or none.
struct EndCase {
    const char* label;
    bool voucher;
    bool builtMeanwhile;
    const char* told; // "stale", "owed" or nothing
};

class BuilderEndTest : public VoucherDueTest, public ::testing::WithParamInterface<EndCase> {};

// The builder is started for kDocument, then the window moves to the last document. Deleting the
// marks stands in for a builder that built the voucher. awaitProgramEnds runs the end callbacks,
// and the message names kDocument even though another document is shown.
TEST_P(BuilderEndTest, ABuilderThatEndsWithoutBuildingIsToldAtOnce)
{
    const EndCase& c = GetParam();
    if (c.voucher)
        addVoucher();
    markDue();
    ws.addDocument("202405010001", "2024/05/01");
    openWithLink(true);
    ws.ui.answers = {ModalResult::Yes};
    form->SpeedButton8Click();
    // Waits up to ten seconds for the script's line, so the builder really ran before its end is
    // awaited.
    ASSERT_EQ(ws.voucherBuilderCalls(1).size(), 1u);
    // Another document is current by the time the builder ends: the clerk
    // is told all the same, naming the document.
    form->clickButton("dbSBtnLast");
    if (c.builtMeanwhile)
        ws.sql("delete from NOTEBATCH_VOUCHER_DUE");
    ws.ui.log.clear();

    ws.awaitProgramEnds();
    // Maps the case's label to the expected warning text; an empty string means nothing is
    // expected.
    const std::string told = c.told == std::string("stale")  ? "warning: " + staleVoucherMessage(kDocument)
                             : c.told == std::string("owed") ? "warning: " + owedVoucherMessage(kDocument)
                                                             : std::string();
    EXPECT_EQ(ws.ui.log, told.empty() ? std::vector<std::string>{} : std::vector<std::string>{told});
}

INSTANTIATE_TEST_SUITE_P(Cases, BuilderEndTest,
                         ::testing::Values(EndCase{"voucherLeftStale", true, false, "stale"},
                                           EndCase{"voucherStillOwed", false, false, "owed"},
                                           EndCase{"voucherBuilt", true, true, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

// The refusal trigger makes the header delete fail. The lines must come back too ("2/1") and the
// mark must stay, so lines, header and mark are removed in one transaction.
TEST_F(VoucherDueTest, WithTheLinkOffTheVoucherAndItsMarkGoInOneTransaction)
{
    addVoucher();
    markDue();
    // Creates a before-delete trigger on ACC_MAST that raises while the header's MEMO is 'held'.
    ws.refuse("ACC_MAST", "delete", "old.MEMO = 'held'");
    ws.sql("update ACC_MAST set MEMO = 'held'");
    openWithLink(false);
    EXPECT_THROW(form->SpeedButton8Click(), fb::DatabaseError);
    EXPECT_EQ(voucherRows(), "2/1") << "no voucher line goes without its header";
    EXPECT_TRUE(due());

    // With MEMO cleared, the trigger no longer fires; the transfer removes V1 entirely ("0/0") and
    // clears the mark and the shown remark.
    ws.sql("update ACC_MAST set MEMO = null");
    form->SpeedButton8Click();
    EXPECT_EQ(voucherRows(), "0/0");
    EXPECT_FALSE(due());
    EXPECT_EQ(form->ED_SourceMark.text(), "");
    EXPECT_FALSE(form->ED_SourceMark.alerting());

    // An owed voucher is owed no more once the link is off.
    markDue();
    // With no voucher left, a transfer with the link off still drops a fresh mark.
    form->SpeedButton8Click();
    EXPECT_FALSE(due());
}

// The delete is confirmed with Yes; the document's mark must go with it.
TEST_F(VoucherDueTest, ADeletedDocumentOwesNoVoucher)
{
    markDue();
    openWithLink(true);
    ws.ui.answers = {ModalResult::Yes};
    form->clickButton("dbSBtnDelete1");
    EXPECT_FALSE(due());
}

// With the marks table dropped, the window still opens and shows the remark. The first save logs a
// warning, then the question. A second save logs only the question (three entries in all), and the
// transfer and delete still work.
TEST_F(VoucherDueTest, ADatabaseWithoutTheMarksWorksAndSaysSoOnce)
{
    ws.sql("drop table NOTEBATCH_VOUCHER_DUE");
    addVoucher();
    openWithLink(true);
    EXPECT_EQ(form->ED_SourceMark.text(), "應收票據兌現");
    setMark("N2", "F");
    save();
    ASSERT_EQ(ws.ui.log.size(), 2u);
    // The warning must start with this text (rfind at 0), name the database upgrade, and carry no
    // "--" command-line text.
    EXPECT_EQ(ws.ui.log[0].rfind("warning: 此資料庫無法記錄需重新拋轉的傳票", 0), 0u) << ws.ui.log[0];
    EXPECT_NE(ws.ui.log[0].find("請系統管理員升級資料庫"), std::string::npos);
    EXPECT_EQ(ws.ui.log[0].find("--"), std::string::npos) << "a command line for the clerk";
    EXPECT_EQ(ws.ui.log[1], kQuestion);
    // Two stored lines become one, so the save went through despite the missing table.
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_SUB"), "1");

    setHeader("NOTE", "again");
    save();
    EXPECT_EQ(ws.ui.log.size(), 3u) << "said once";
    EXPECT_EQ(ws.ui.last(), kQuestion);

    form->CheckBox1.setChecked(false);
    form->SpeedButton8Click();
    EXPECT_EQ(voucherRows(), "0/0");
    ws.ui.answers = {ModalResult::Yes};
    form->clickButton("dbSBtnDelete1");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "0");
}

} // namespace
