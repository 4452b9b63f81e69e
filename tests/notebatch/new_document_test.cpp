/*
 * Drives the note-cashing window through starting a new document, leaving the date field, using
 * the date button and the date picker. Each test checks the header fields, the lines and the
 * per-date counter rows that are left afterwards. NewDocumentTest opens a Workstation holding one
 * stored document dated 2024/04/30, so each of its tests starts by browsing that document.
 * DateFieldExitTest builds its own workstation for each case and puts the header in browse, edit
 * or insert state before typing. ws.counters() lists the counter rows as date=next number,
 * separated by spaces, which is how the tests see whether a date's row was created or advanced.
 */
#include "notebatch/workstation.h"

#include "data/firebird/database_error.h"
#include "platform/silent_abort.h"

#include <gtest/gtest.h>

using namespace nb;
using nb::test::Workstation;
using namespace std::chrono_literals;

namespace {

// Number of the one stored document; tests that stay in browse or edit state check that the header
// keeps it.
constexpr const char* kStoredDocument = "202404300001";

class NewDocumentTest : public ::testing::Test {
protected:
    NewDocumentTest()
    {
        ws.addDocument(kStoredDocument, "2024/04/30", {{"CK1", "T", 100}});
        form = ws.open();
    }

    // Reads a field of the current header record as text, in whatever state the master dataset is
    // in at that moment.
    std::string header(const char* field) const { return masterData(*form).fieldByName(field).asString(); }

    Workstation ws;
    std::unique_ptr<NoteBatchForm> form;
};

TEST_F(NewDocumentTest, ANewDocumentTakesTodayTheUserAndTheDepartment)
{
    // The department row gives Edit1 a name to show for the user's department D01.
    ws.sql("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D01', '財務部')");
    form->clickButton("dbSBtnNew1");

    EXPECT_EQ(masterData(*form).state(), DataSetState::Insert);
    // The workstation's clock reads 2024/05/01, so the new header takes that date; its number
    // carries the date, but the digits from the counter are filled only when the document is
    // saved.
    EXPECT_EQ(header("BILL_DATE"), "2024/05/01");
    EXPECT_EQ(header("MASTERBILLID"), "20240501xxxx");
    EXPECT_EQ(header("EMPLOYEE_ID"), "A001");
    EXPECT_EQ(header("DEP_NO"), "D01");
    EXPECT_TRUE(masterData(*form).fieldByName("ACNT_ID").isNull());
    EXPECT_TRUE(masterData(*form).fieldByName("TOTAL_COUNT").isNull());
    EXPECT_EQ(form->MaskEdit1.text(), "2024/05/01");
    EXPECT_EQ(form->Edit1.text(), "財務部");
    EXPECT_TRUE(lineData(*form).active());
    EXPECT_TRUE(lineData(*form).isEmpty()) << "the stored document's lines are gone";
    // Starting the document creates the day's counter row with 1 as the next number, without using
    // it up.
    EXPECT_EQ(ws.counters(), "2024/05/01=1");

    form->clickButton("dbSBtnCancel");
    EXPECT_EQ(ws.counters(), "2024/05/01=1") << "the counter row outlives a cancelled document";
    // Only the stored document is in the table; the cancelled one was never posted.
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "1");
}

TEST_F(NewDocumentTest, ANewLineCopiesTheNumberAndStampsItsTimeOfEntry)
{
    // Each case sets the clock to 09:00 on 2024/05/01 plus sinceNine. Milliseconds print with at
    // least two digits and no more padding: 7 ms gives 07 and 123 ms gives 123, while -9h lands on
    // midnight and prints 00.
    const struct {
        std::chrono::milliseconds sinceNine;
        const char* stamp;
    } cases[] = {
        {5min + 3s + 7ms, "09:05:03 07"},
        {5min + 3s + 123ms, "09:05:03 123"},
        {-9h, "00:00:00 00"},
    };
    form->clickButton("dbSBtnNew1");
    for (const auto& c : cases) {
        ws.clock.set({std::chrono::year{2024} / 5 / 1, 9h + c.sinceNine});
        lineData(*form).append();
        EXPECT_EQ(lineData(*form).fieldByName("KEYINTIME").asString(), c.stamp);
        EXPECT_EQ(lineData(*form).fieldByName("MASTERBILLID").asString(), "20240501xxxx");
        // Cancelling drops the appended line, so the next case again appends to an empty grid.
        lineData(*form).cancel();
    }
}

// --- Leaving the date field ---

enum class HeaderState { Browse, Edit, Insert };

// One way of leaving the date field: the header state before typing, the text typed, and whether
// the exit aborts silently. It also holds the messages logged and the header date and counter rows
// expected afterwards.
struct ExitCase {
    const char* label;
    HeaderState state;
    const char* typed;
    bool aborts;
    std::vector<std::string> log;
    const char* billDate;  // afterwards
    const char* counters;  // afterwards
};

// Logged when the field is left while the header is only browsed; focus goes back to the date
// field.
const std::vector<std::string> kNotEditing{"warning: 請先進入修改狀態..!", "focus: MaskEdit1"};
// Logged when the typed text is not a real date; this also returns focus to the date field.
const std::vector<std::string> kBadDate{"warning: 日期格式錯誤..!", "focus: MaskEdit1"};

class DateFieldExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(DateFieldExitTest, TheTypedDateReachesTheHeaderOnlyWhenItMay)
{
    const ExitCase& c = GetParam();
    Workstation ws;
    ws.addDocument(kStoredDocument, "2024/04/30", {{"CK1", "T", 100}});
    auto form = ws.open();
    if (c.state == HeaderState::Insert)
        form->clickButton("dbSBtnNew1");
    if (c.state == HeaderState::Edit)
        form->clickButton("dbSBtnEdit");
    // Line count taken before typing, since New clears the lines and Edit keeps them.
    const std::size_t lines = lineData(*form).recordCount();
    // Clears the messages from opening and from the button click, so only the exit's messages are
    // compared.
    ws.ui.log.clear();

    form->MaskEdit1.setText(c.typed);
    if (c.aborts) {
        EXPECT_THROW(form->MaskEdit1Exit(), SilentAbort);
    } else {
        EXPECT_NO_THROW(form->MaskEdit1Exit());
    }

    EXPECT_EQ(ws.ui.log, c.log);
    EXPECT_EQ(masterData(*form).fieldByName("BILL_DATE").asString(), c.billDate);
    EXPECT_EQ(ws.counters(), c.counters);
    EXPECT_EQ(lineData(*form).recordCount(), lines) << "a date change does not reload the lines";
    // A new header has no stored number, so the stored number is checked only for browse and edit.
    if (c.state != HeaderState::Insert) {
        EXPECT_EQ(masterData(*form).fieldByName("MASTERBILLID").asString(), kStoredDocument);
    }
}

// browseInvalidIsParsedFirst shows the date is parsed before the state is checked, so a bad date
// aborts even while browsing. insertMaskBlanksKeptAsTyped stores "2024/ 5/ 7" as typed but keys
// its counter row as 2024/05/07. insertSameDateAgain adds no row because 2024/05/01 already has
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateFieldExitTest,
    ::testing::Values(
        ExitCase{"browseValid", HeaderState::Browse, "2024/04/30", false, kNotEditing, "2024/04/30", ""},
        ExitCase{"browseInvalidIsParsedFirst", HeaderState::Browse, "2024/13/45", true, kBadDate, "2024/04/30",
                 ""},
        ExitCase{"insertValid", HeaderState::Insert, "2024/05/07", false, {}, "2024/05/07",
                 "2024/05/01=1 2024/05/07=1"},
        ExitCase{"insertMaskBlanksKeptAsTyped", HeaderState::Insert, "2024/ 5/ 7", false, {}, "2024/ 5/ 7",
                 "2024/05/01=1 2024/05/07=1"},
        ExitCase{"insertSameDateAgain", HeaderState::Insert, "2024/05/01", false, {}, "2024/05/01",
                 "2024/05/01=1"},
        ExitCase{"insertImpossibleDate", HeaderState::Insert, "2024/02/30", true, kBadDate, "2024/05/01",
                 "2024/05/01=1"},
        ExitCase{"insertEmptyMask", HeaderState::Insert, "    /  /  ", true, kBadDate, "2024/05/01",
                 "2024/05/01=1"},
        ExitCase{"editNeverTouchesTheCounter", HeaderState::Edit, "2024/06/30", false, {}, "2024/06/30", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Date button ---

TEST_F(NewDocumentTest, TheDateButtonWorksOnlyWhileEditingAndOnlyOnAPick)
{
    form->SpeedButton3Click();
    EXPECT_TRUE(ws.ui.log.empty()) << "browsing: no picker";

    form->clickButton("dbSBtnNew1");
    // With ws.ui.datePick unset, the picker closes without a pick and the header keeps its date.
    form->SpeedButton3Click();
    EXPECT_EQ(ws.ui.log, std::vector<std::string>{"date picker"});
    EXPECT_EQ(header("BILL_DATE"), "2024/05/01") << "closed without a pick";

    ws.ui.datePick = std::chrono::year{2024} / 5 / 9;
    form->SpeedButton3Click();
    EXPECT_EQ(header("BILL_DATE"), "2024/05/09");
    EXPECT_EQ(form->MaskEdit1.text(), "2024/05/09");
    // A pick is applied like a typed date: to the header, the date field and a counter row for the
    // new date.
    EXPECT_EQ(ws.counters(), "2024/05/01=1 2024/05/09=1");
}

TEST_F(NewDocumentTest, ARefusedPickReachesTheErrorBoxAndLeavesTheField)
{
    // Makes the database refuse the counter row insert for 2024/05/09, so applying the pick fails
    // in the counter step.
    ws.refuse("TEMP_NOTEBATCHID", "insert", "new.BILL_DATE = '2024/05/09'");
    form->clickButton("dbSBtnNew1");
    ws.ui.datePick = std::chrono::year{2024} / 5 / 9;
    EXPECT_THROW(form->SpeedButton3Click(), fb::DatabaseError);
    // The failure leaves both the header and the date field on the old date.
    EXPECT_EQ(header("BILL_DATE"), "2024/05/01");
    EXPECT_EQ(form->MaskEdit1.text(), "2024/05/01");
}

TEST_F(NewDocumentTest, ACounterRowErrorWhileTheTypedDateIsAppliedIsToldAsADatabaseError)
{
    ws.refuse("TEMP_NOTEBATCHID", "insert", "new.BILL_DATE = '2024/05/09'");
    form->clickButton("dbSBtnNew1");
    form->MaskEdit1.setText("2024/05/09");
    try {
        form->MaskEdit1Exit();
        ADD_FAILURE() << "no error";
    } catch (const fb::DatabaseError& e) {
        const std::string text = e.what();
        // The message names the date and the counter table, then SQL_ID:, then carries the
        // engine's own text.
        EXPECT_EQ(text.rfind("無法建立兌現日期 2024/05/09 的單號計數資料（TEMP_NOTEBATCHID）：SQL_ID: ", 0), 0u) << text;
        EXPECT_NE(text.find("refused by the test"), std::string::npos) << "the engine's words: " << text;
    }
    EXPECT_EQ(ws.ui.log, std::vector<std::string>{"focus: MaskEdit1"}) << "no date format warning";
    EXPECT_EQ(header("BILL_DATE"), "2024/05/01");
    // No counter row for 2024/05/09 is left behind.
    EXPECT_EQ(ws.counters(), "2024/05/01=1");
}

TEST_F(NewDocumentTest, AFailingCounterAbandonsTheNewDocument)
{
    // Refusing today's counter row makes New itself fail.
    ws.refuse("TEMP_NOTEBATCHID", "insert", "new.BILL_DATE = '2024/05/01'");
    EXPECT_THROW(form->clickButton("dbSBtnNew1"), fb::DatabaseError);
    // The insert is abandoned, and the form is back to browsing the one stored document.
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    EXPECT_EQ(masterData(*form).recordCount(), 1u);
    EXPECT_EQ(header("MASTERBILLID"), kStoredDocument);
}

TEST(DatePickerTest, OpensOnItsStoredDateAndForgetsAnEarlierPick)
{
    test::ScriptedUi ui;
    DatePicker picker(DateSettings{DateOrder::YMD, '-', ':'});
    // Execute returns false when the UI makes no pick, and the picker still reports its stored
    // date. GetDateText uses the settings' '-' separator, not the slash in the format string.
    EXPECT_FALSE(picker.Execute(ui));
    EXPECT_EQ(picker.GetDateText("YYYY/MM/DD"), "2005-02-26");

    ui.datePick = std::chrono::year{2024} / 5 / 9;
    EXPECT_TRUE(picker.Execute(ui));
    EXPECT_EQ(picker.GetDateText("YYYY/MM/DD"), "2024-05-09");

    // Clearing the pick checks that Execute does not return true again because of the earlier
    // pick.
    ui.datePick.reset();
    EXPECT_FALSE(picker.Execute(ui)) << "closed without a pick after a pick";
}

} // namespace
