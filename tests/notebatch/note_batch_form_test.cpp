/*
 * Opens the note-cashing window on a Workstation and checks what creating, showing and closing it
 * read and write. That covers the form registry row, the rights, the workstation record, the
 * Bill.ini setting and the images. It also covers the lines, department name and voucher shown for
 * the current header. addHeader and addLine write header and line rows straight into the database,
 * so a test can set up documents without the form. Several tests call ws.build() and FormCreate()
 * by hand to see how far creation gets when one input is missing; the assertions after the throw
 * show which steps ran before the failure.
 */
#include "notebatch/workstation.h"

#include "data/firebird/database_error.h"
#include "platform/silent_abort.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace nb;
using nb::test::Workstation;

namespace {

class NoteBatchFormTest : public ::testing::Test {
protected:
    // Inserts a header row with TOTAL_COUNT 1 for the given number, date and department.
    void addHeader(const std::string& id, const std::string& date, const std::string& dep)
    {
        ws.sql("insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, DEP_NO, TOTAL_COUNT) values (:ID, :D, :DEP, 1)",
               {{"ID", id}, {"D", date}, {"DEP", dep}});
    }
    // Inserts a ticked line with amount 100 for note chk under header id.
    void addLine(const std::string& id, const std::string& chk)
    {
        ws.sql("insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, CHECKED, AMOUNT) values (:ID, :CHK, 'T', 100)",
               {{"ID", id}, {"CHK", chk}});
    }

    Workstation ws;
};

TEST_F(NoteBatchFormTest, RegistersItselfOnceInTheFormRegistry)
{
    ws.open();
    // Opening a second time must still leave one registry row, so a form already listed is not
    // registered again.
    ws.open();
    EXPECT_EQ(ws.scalar("select count(*) from SYS_FORMDATA"), "1");
    EXPECT_EQ(ws.scalar("select Form_name || '|' || Form_caption || '|' || master_table from SYS_FORMDATA"),
              "FormNoteBatch|應收票據批次兌現|PROVIDER");
}

TEST_F(NoteBatchFormTest, LinesDepartmentDateAndVoucherFollowTheCurrentHeader)
{
    ws.sql("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D01', '財務部')");
    // The second header uses a department with no ACC_DEPART row and has no voucher in ACC_MAIN.
    addHeader("202405010001", "2024/05/01", "D01");
    addHeader("202405010002", "2024/05/02", "NONE");
    addLine("202405010001", "CK1");
    addLine("202405010001", "CK2");
    addLine("202405010002", "CK3");
    // The voucher's SOURCE_ID ties it to the first header; its number and remark show for that
    // header only.
    ws.sql("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) values "
           "('V001', '202405010001', 'T', '兌現 202405010001')");

    auto form = ws.open();
    // Only the two lines of the first header, the current one, are loaded.
    EXPECT_EQ(lineData(*form).recordCount(), 2u);
    EXPECT_EQ(form->MaskEdit1.text(), "2024/05/01");
    EXPECT_EQ(form->Edit1.text(), "財務部");
    EXPECT_EQ(form->ED_SourceID.text(), "V001");
    EXPECT_EQ(form->ED_SourceMark.text(), "兌現 202405010001");
    EXPECT_EQ(form->bsSkinStatusPanel1.text(), "資料檢視狀態...");

    // Moving to the next header reloads the lines and refreshes the department, date and voucher
    // fields.
    form->clickButton("dbSBtnNext");
    EXPECT_EQ(lineData(*form).recordCount(), 1u);
    EXPECT_EQ(lineData(*form).fieldByName("CHK_ID").asString(), "CK3");
    EXPECT_EQ(form->MaskEdit1.text(), "2024/05/02");
    EXPECT_EQ(form->Edit1.text(), "") << "a department without a row shows no name";
    EXPECT_EQ(form->ED_SourceID.text(), "");
    // The line was inserted without a RECID, yet it reads 1 here.
    EXPECT_EQ(lineData(*form).fieldByName("RECID").asInteger(), 1);
}

TEST_F(NoteBatchFormTest, EditingLeavesTheDateFieldToTheUser)
{
    addHeader("202405010001", "2024/05/01", "D01");
    auto form = ws.open();
    form->clickButton("dbSBtnEdit");
    form->MaskEdit1.setText("2024/06/30");
    // Changing another header field while editing must not rewrite the date field from the header,
    // so the typed 2024/06/30 stays.
    masterData(*form).fieldByName("NOTE").setAsString("memo");
    EXPECT_EQ(form->MaskEdit1.text(), "2024/06/30");
}

TEST_F(NoteBatchFormTest, AnEmptyDocumentListOpensUsable)
{
    auto form = ws.open();
    EXPECT_TRUE(masterData(*form).isEmpty());
    EXPECT_TRUE(lineData(*form).active());
    EXPECT_TRUE(lineData(*form).isEmpty());
    // With no header, New stays available and moving to the next record is disabled.
    EXPECT_TRUE(form->isButtonEnabled("dbSBtnNew1"));
    EXPECT_FALSE(form->isButtonEnabled("dbSBtnNext"));
    EXPECT_TRUE(ws.ui.log.empty());
}

// One workstation setting: the ACC_LINK value, the acc_check text in Bill.ini, and the box's
// expected enabled and checked states.
struct LinkCase {
    const char* label;
    const char* accLink;
    const char* billIni; // nullptr: no Bill.ini
    bool enabled;
    bool checked;
};

class AccountingLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AccountingLinkTest, TheBoxFollowsTheLinkAndTheRememberedState)
{
    Workstation ws;
    // Writes the workstation record with department D01 and the given link value.
    ws.writeWorkstationRecord("D01", GetParam().accLink);
    if (GetParam().billIni)
        ws.writeFile("Bill.ini", std::string("[FormNoteBatch]\nacc_check=") + GetParam().billIni + "\n");
    auto form = ws.open();
    EXPECT_EQ(form->CheckBox1.enabled(), GetParam().enabled);
    EXPECT_EQ(form->CheckBox1.checked(), GetParam().checked);
    EXPECT_EQ(ws.user.AccLinkFlag, GetParam().accLink);
    EXPECT_EQ(ws.user.CurrentDepNo, "D01");
    EXPECT_EQ(ws.user.CurrentUserId, "A001");
}

// The box is enabled only for the exact value Y, so "y" and " Y" disable it. It is checked only
// when it is enabled and acc_check reads as a nonzero number, decimal or hex: 1, 2, -1 and 0x1
// check it. 0, "yes", an empty value or a missing Bill.ini leave it clear.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountingLinkTest,
    ::testing::Values(LinkCase{"noBillIni", "Y", nullptr, true, false},
                      LinkCase{"one", "Y", "1", true, true},
                      LinkCase{"two", "Y", "2", true, true},
                      LinkCase{"minusOne", "Y", "-1", true, true},
                      LinkCase{"hex", "Y", "0x1", true, true},
                      LinkCase{"zero", "Y", "0", true, false},
                      LinkCase{"word", "Y", "yes", true, false},
                      LinkCase{"empty", "Y", "", true, false},
                      LinkCase{"lowerY", "y", "1", false, false},
                      LinkCase{"blankBefore", " Y", "1", false, false},
                      LinkCase{"noLink", "N", "1", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(NoteBatchFormTest, ClosingRemembersTheBoxEvenWithoutTheLink)
{
    // Without the link the box is disabled, yet closing still writes its unchecked state as 0.
    ws.writeWorkstationRecord("D01", "N");
    auto form = ws.open();
    form->FormClose();
    EXPECT_EQ(ws.readFile("Bill.ini"), "[FormNoteBatch]\nacc_check=0\n");

    ws.writeWorkstationRecord("D01", "Y");
    auto again = ws.open();
    EXPECT_FALSE(again->CheckBox1.checked()) << "the link became available: the remembered 0 wins";
    // Ticking the box and closing overwrites the remembered value with 1.
    again->CheckBox1.setChecked(true);
    again->FormClose();
    EXPECT_EQ(ws.readFile("Bill.ini"), "[FormNoteBatch]\nacc_check=1\n");
}

TEST_F(NoteBatchFormTest, AFailedWriteAtCloseIsReportedOnceAndDoesNotHoldTheWindow)
{
    auto form = ws.open();
    // Put in place after the start, which would refuse to read it.
    std::filesystem::create_directory(ws.dir() + "Bill.ini");
    EXPECT_NO_THROW(form->FormClose());
    // There is exactly one message, an error, and no exception leaves FormClose.
    ASSERT_EQ(ws.ui.log.size(), 1u);
    EXPECT_EQ(ws.ui.log[0].rfind("error: ", 0), 0u);
}

TEST_F(NoteBatchFormTest, AMissingWorkstationRecordStopsTheRestOfCreate)
{
    // These old values show which user fields creation overwrote before it failed.
    ws.user = {"old-user", "old-dep", "Y"};
    // Removing the workstation record file makes creation fail after the user id has been read.
    std::filesystem::remove(ws.dir() + "Vantrel.dat");
    auto form = ws.build();
    EXPECT_ANY_THROW(form->FormCreate());
    EXPECT_EQ(ws.user.CurrentUserId, "A001") << "read before the failing step";
    EXPECT_EQ(ws.user.CurrentDepNo, "old-dep");
    // The box keeps the enabled and checked state it was built with, because the settings step
    // never ran.
    EXPECT_TRUE(form->CheckBox1.enabled());
    EXPECT_TRUE(form->CheckBox1.checked());
}

TEST_F(NoteBatchFormTest, AWorkstationRecordWithoutTheLinkFieldKeepsTheDepartmentRead)
{
    DataPacket packet;
    // A record with DEP_NO but no ACC_LINK field, so the department is taken before the link
    // lookup fails.
    packet.fields = {{"DEP_NO", "string", 10}};
    packet.rows.push_back({std::string("D07")});
    writeDataPacket(ws.dir() + "Vantrel.dat", packet);
    ws.user.AccLinkFlag = "earlier";
    auto form = ws.build();
    try {
        form->FormCreate();
        FAIL() << "expected an error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "ACDS: Field 'ACC_LINK' not found");
    }
    EXPECT_EQ(ws.user.CurrentDepNo, "D07");
    // The failed lookup leaves the earlier link flag in place.
    EXPECT_EQ(ws.user.AccLinkFlag, "earlier");
}

TEST_F(NoteBatchFormTest, AMissingRightsFileSkipsRegistryAndSettings)
{
    // Without the rights file, creation fails before it registers the form or reads the user.
    std::filesystem::remove(ws.dir() + "Power.dat");
    auto form = ws.build();
    EXPECT_ANY_THROW(form->FormCreate());
    EXPECT_EQ(ws.scalar("select count(*) from SYS_FORMDATA"), "0");
    EXPECT_EQ(ws.user.CurrentUserId, "");
    // Every right is refused, the browse right too: the window closes
    // without a second message on top of the one about the file.
    EXPECT_NO_THROW(form->FormShow());
    EXPECT_TRUE(form->Timer1.enabled());
}

TEST_F(NoteBatchFormTest, AMissingImageLeavesTheWorkstationUnread)
{
    // The missing second image stops creation after the first image is loaded and before the
    // workstation record is read.
    ws.missingImages = {"Bitmap2.bmp"};
    auto form = ws.build();
    EXPECT_ANY_THROW(form->FormCreate());
    EXPECT_EQ(ws.imagesLoaded, std::vector<std::string>{"Bitmap1.bmp"});
    EXPECT_EQ(ws.user.CurrentDepNo, "");
    EXPECT_TRUE(form->CheckBox1.checked());
}

TEST_F(NoteBatchFormTest, TypingIntoTheHeaderNeedsTheEditRight)
{
    addHeader("202405010001", "2024/05/01", "D01");
    // These rights have only the third entry at zero, which refuses editing the header.
    ws.writeRights({1, 1, 0, 1, 1, 1, 1});
    auto form = ws.open();
    // The refusal shows a message and aborts silently, leaving the header browsing.
    EXPECT_THROW(form->beginHeaderEdit(), SilentAbort);
    EXPECT_EQ(ws.ui.last(), "message: 權限不足...!");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);

    ws.writeRights({1, 1, 1, 1, 1, 1, 1});
    auto granted = ws.open();
    // With every right granted, the same call succeeds and puts the header in edit.
    EXPECT_TRUE(granted->beginHeaderEdit());
    EXPECT_EQ(masterData(*granted).state(), DataSetState::Edit);
}

TEST_F(NoteBatchFormTest, BankAccountsAreReadAtTheFirstDropDownOnly)
{
    ws.sql("insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME) values ('B1', '台灣銀行')");
    auto form = ws.open();
    // The bank account lookup is not opened together with the window.
    EXPECT_FALSE(bankAccountData(*form).active());
    form->wwDBLookupCombo1BeforeDropDown();
    ws.sql("insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME) values ('B2', '土地銀行')");
    // The second drop-down does not read the table again, so B2, inserted in between, is not
    // listed.
    form->wwDBLookupCombo1BeforeDropDown();
    EXPECT_EQ(bankAccountData(*form).recordCount(), 1u);
}

TEST_F(NoteBatchFormTest, AnUnreachableDatabaseFailsTheBuild)
{
    auto files = ws.db.definitionFiles();
    // Points the database definition at a file that does not exist.
    files.set("Database", ws.dir() + "missing.fdb");
    ws.db.writeDefinition(files);
    EXPECT_THROW(ws.build(), fb::DatabaseError);
}

} // namespace
