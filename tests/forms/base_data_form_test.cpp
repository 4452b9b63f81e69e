/*
 * Drives BaseDataForm with a ScriptedUi that logs what reaches the user, a rights file in a
 * temporary folder, and a DataSet with one text ID column. It checks which toolbar buttons are
 * enabled as the cursor and edit state change, and which actions check rights and in what order.
 * It also checks how typing is finished before an action, what the status line shows, and how the
 * browse-right timer behaves. The open helper writes rights for FormTest, runs FormCreate, fills
 * rows R1, R2 and so on, and attaches the dataset to DataSource1. HandlerGuardTest then checks how
 * runGuarded reports each way a handler can end.
 */
#include "forms/base_data_form.h"
#include "forms/handler_guard.h"

#include "common/scripted_ui.h"
#include "data/dataset/dataset.h"
#include "forms/rights_file.h"
#include "forms/toolbar.h"
#include "platform/silent_abort.h"

#include <gtest/gtest.h>

#include <map>

using namespace nb;
using nb::test::RightsFolder;
using nb::test::ScriptedUi;

namespace {

class BaseDataFormTest : public ::testing::Test {
protected:
    // Rights default to all(1), which grants each right; a zero at some position refuses one
    // right.
    void open(std::size_t rows, std::vector<int> rights = RightsFolder::all(1))
    {
        folder.write({{"FormTest", rights}});
        form.FormCreate();
        records.createDataSet();
        for (std::size_t i = 0; i < rows; ++i)
            records.appendRecord({std::string("R") + std::to_string(i + 1)});
        records.first();
        form.DataSource1.setDataSet(&records);
    }

    std::map<std::string, bool> enabled() const
    {
        // Takes a snapshot of ten record and navigation buttons, so a whole state can be compared
        // at once.
        std::map<std::string, bool> result;
        for (const char* name : {"dbSBtnNew1", "dbSBtnDelete1", "dbSBtnEdit", "dbSBtnSave", "dbSBtnCancel",
                                 "dbSBtnRefresh", "dbSBtnFirst", "dbSBtnPrior", "dbSBtnNext", "dbSBtnLast"})
            result[name] = form.isButtonEnabled(name);
        return result;
    }

    std::string current() const { return records.fieldByName("ID").asString(); }

    RightsFolder folder;
    ScriptedUi ui;
    // The form is built from ui and folder.path(), so both members must be declared before it.
    BaseDataForm form{"FormTest", "Test", ui, folder.path()};
    DataSet records{"CDS_Test", {FieldDef{"ID", FieldType::Text, 10}}};
};

TEST_F(BaseDataFormTest, NavigationButtonsFollowTheCursor)
{
    open(3);
    auto state = enabled();
    EXPECT_FALSE(state["dbSBtnFirst"]);
    EXPECT_FALSE(state["dbSBtnPrior"]);
    EXPECT_TRUE(state["dbSBtnNext"]);
    EXPECT_TRUE(state["dbSBtnLast"]);
    EXPECT_FALSE(state["dbSBtnSave"]);
    EXPECT_FALSE(state["dbSBtnCancel"]);
    EXPECT_TRUE(state["dbSBtnRefresh"]);

    // Next then Prior returns to R1, yet First and Prior stay enabled. Only a Prior that cannot
    // move marks the beginning and disables them.
    form.clickButton("dbSBtnNext");
    form.clickButton("dbSBtnPrior");
    EXPECT_EQ(current(), "R1");
    EXPECT_TRUE(form.isButtonEnabled("dbSBtnFirst")) << "Prior back to the first record does not reach the beginning";
    EXPECT_TRUE(form.isButtonEnabled("dbSBtnPrior"));

    form.clickButton("dbSBtnPrior");
    EXPECT_EQ(current(), "R1");
    EXPECT_FALSE(form.isButtonEnabled("dbSBtnFirst"));
    EXPECT_FALSE(form.isButtonEnabled("dbSBtnPrior"));

    form.clickButton("dbSBtnLast");
    EXPECT_FALSE(form.isButtonEnabled("dbSBtnNext"));
    EXPECT_FALSE(form.isButtonEnabled("dbSBtnLast"));
    EXPECT_TRUE(form.isButtonEnabled("dbSBtnFirst"));
}

TEST_F(BaseDataFormTest, EditingDisablesMovesAndEnablesSaveAndCancel)
{
    open(3);
    // In insert state Save and Cancel are the only enabled buttons among these ten, while
    // SpeedButtonN stays enabled.
    form.clickButton("dbSBtnNew1");
    EXPECT_EQ(records.state(), DataSetState::Insert);
    const std::map<std::string, bool> expected{
        {"dbSBtnNew1", false}, {"dbSBtnDelete1", false}, {"dbSBtnEdit", false}, {"dbSBtnSave", true},
        {"dbSBtnCancel", true}, {"dbSBtnRefresh", false}, {"dbSBtnFirst", false}, {"dbSBtnPrior", false},
        {"dbSBtnNext", false}, {"dbSBtnLast", false}};
    EXPECT_EQ(enabled(), expected);
    EXPECT_TRUE(form.isButtonEnabled("SpeedButtonN"));
}

TEST_F(BaseDataFormTest, AnEmptySetOffersOnlyNew)
{
    // With no records, Delete, Edit and navigation are disabled, while New and Refresh stay
    // available.
    open(0);
    const std::map<std::string, bool> expected{
        {"dbSBtnNew1", true}, {"dbSBtnDelete1", false}, {"dbSBtnEdit", false}, {"dbSBtnSave", false},
        {"dbSBtnCancel", false}, {"dbSBtnRefresh", true}, {"dbSBtnFirst", false}, {"dbSBtnPrior", false},
        {"dbSBtnNext", false}, {"dbSBtnLast", false}};
    EXPECT_EQ(enabled(), expected);
}

TEST_F(BaseDataFormTest, WithoutAnOpenDatasetRecordButtonsAreDisabled)
{
    open(1);
    // Closing the dataset disables the record buttons, but SpeedButton1 stays enabled.
    records.close();
    EXPECT_FALSE(form.isButtonEnabled("dbSBtnNew1"));
    EXPECT_TRUE(form.isButtonEnabled("SpeedButton1"));
}

TEST_F(BaseDataFormTest, F8WhileBrowsingChecksTheRightThenFailsNamingTheDataset)
{
    open(2);
    try {
        // The right is granted, so the call reaches the dataset, whose error names CDS_Test. The
        // empty log shows that no message was shown to the user.
        form.executeAction("ActionPost");
        FAIL() << "expected an error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "CDS_Test: Dataset not in edit or insert mode");
    }
    EXPECT_TRUE(ui.log.empty());
}

TEST_F(BaseDataFormTest, ARefusedRightIsReportedBeforeTheOperationEvenWhenDisabled)
{
    // The fourth right is refused. ActionPost still checks it, shows the message and aborts
    // silently, even though Save is disabled.
    open(2, {1, 1, 1, 0, 1, 1, 1});
    EXPECT_FALSE(form.isButtonEnabled("dbSBtnSave"));
    EXPECT_THROW(form.executeAction("ActionPost"), SilentAbort);
    EXPECT_EQ(ui.log, std::vector<std::string>{"message: 權限不足...!"});
}

TEST_F(BaseDataFormTest, F5WithAVetoedPostStartsNoNewRecord)
{
    open(2);
    // The veto makes ActionNew stop. The record stays in Edit, and no third record is added.
    records.beforePost = [](DataSet&) { throw SilentAbort(); };
    form.executeAction("ActionEdit");
    records.fieldByName("ID").setAsString("changed");
    EXPECT_THROW(form.executeAction("ActionNew"), SilentAbort);
    EXPECT_EQ(records.state(), DataSetState::Edit);
    EXPECT_EQ(records.recordCount(), 2u);
}

TEST_F(BaseDataFormTest, F7OnAnEmptySetStartsANewRecordAndF6DiscardsIt)
{
    open(0);
    // On an empty set ActionEdit inserts a new record, and ActionDelete then discards it, leaving
    // the set empty in Browse.
    form.executeAction("ActionEdit");
    EXPECT_EQ(records.state(), DataSetState::Insert);
    form.executeAction("ActionDelete");
    EXPECT_EQ(records.state(), DataSetState::Browse);
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(BaseDataFormTest, CancelAndRefreshNeedNoRight)
{
    // Every right is refused, yet Cancel works and Refresh shows no message before it fails inside
    // the dataset. Next is refused and the cursor stays on R1.
    open(2, RightsFolder::all(0));
    records.edit();
    form.executeAction("ActionCancel");
    EXPECT_EQ(records.state(), DataSetState::Browse);
    EXPECT_THROW(form.clickButton("dbSBtnRefresh"), DataError) << "reaches the dataset, which has no source here";
    EXPECT_TRUE(ui.log.empty());
    EXPECT_THROW(form.clickButton("dbSBtnNext"), SilentAbort);
    EXPECT_EQ(current(), "R1");
}

// A window whose field being typed in refuses what was typed.
class RefusedTyping : public BaseDataForm {
public:
    using BaseDataForm::BaseDataForm;
    // Counts calls to finishTyping, so the test can see whether an action asked for typing to be
    // finished.
    int checks = 0;
    // Always refuses, so an action that finishes typing first stops there with SilentAbort.
    void finishTyping() override
    {
        ++checks;
        throw SilentAbort();
    }
};

TEST(BaseDataFormTyping, EveryButtonButCancelDeleteAndCloseFinishesTheTypingFirst)
{
    RightsFolder folder;
    folder.write({{"FormTest", RightsFolder::all(1)}});
    ScriptedUi ui;
    RefusedTyping form{"FormTest", "Test", ui, folder.path()};
    form.FormCreate();
    DataSet records{"CDS_Test", {FieldDef{"ID", FieldType::Text, 10}}};
    records.createDataSet();
    records.appendRecord({std::string("R1")});
    form.DataSource1.setDataSet(&records);
    for (const ToolButtonSpec& button : toolbarButtons()) {
        SCOPED_TRACE(std::string(button.name));
        records.edit();
        records.fieldByName("ID").setAsString("typed");
        form.checks = 0;
        // Cancel, Delete and SpeedButtonN go ahead without finishing typing. Each other button
        // calls finishTyping once and stops with the record still in Edit.
        const bool discards = button.name == "dbSBtnCancel" || button.name == "dbSBtnDelete1"
                           || button.name == "SpeedButtonN";
        if (discards) {
            EXPECT_NO_THROW(form.clickButton(button.name));
            EXPECT_EQ(form.checks, 0);
        } else {
            EXPECT_THROW(form.clickButton(button.name), SilentAbort);
            EXPECT_EQ(form.checks, 1);
            EXPECT_EQ(records.state(), DataSetState::Edit) << "the action stopped";
        }
        // Resets the state between buttons. Delete may have removed R1, so the record is added
        // back.
        records.cancel();
        if (records.isEmpty())
            records.appendRecord({std::string("R1")});
    }
}

TEST_F(BaseDataFormTest, StateLineNamesBrowseEditAndInsertOnly)
{
    open(2);
    form.clickButton("dbSBtnEdit");
    // The status panel follows edit, cancel and insert, but closing the dataset leaves it
    // unchanged.
    EXPECT_EQ(form.bsSkinStatusPanel1.text(), "資料編輯狀態...");
    form.clickButton("dbSBtnCancel");
    EXPECT_EQ(form.bsSkinStatusPanel1.text(), "資料檢視狀態...");
    form.clickButton("dbSBtnNew1");
    EXPECT_EQ(form.bsSkinStatusPanel1.text(), "資料新增狀態...");
    form.clickButton("dbSBtnCancel");
    records.close();
    EXPECT_EQ(form.bsSkinStatusPanel1.text(), "資料檢視狀態...") << "closing leaves the line alone";
}

TEST_F(BaseDataFormTest, RefusedBrowseRightClosesTheWindowThroughTheTimer)
{
    // The fifth right is refused. FormShow starts Timer1 at 1000, and its tick stops the timer,
    // shows the message, then minimizes and closes the window in that order.
    open(2, {1, 1, 1, 1, 0, 1, 1});
    form.FormShow();
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_EQ(form.Timer1.interval(), 1000);
    form.Timer1Timer();
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_EQ(ui.log, (std::vector<std::string>{"message: 權限不足", "minimize", "close"}));
}

TEST_F(BaseDataFormTest, GrantedBrowseRightLeavesTheTimerOff)
{
    open(2);
    form.FormShow();
    EXPECT_FALSE(form.Timer1.enabled());
}

} // namespace

namespace {

// What ends a handler reaches the clerk in the clerk's words: running out
// of memory as "記憶體不足", never as the exception's name.
TEST(HandlerGuardTest, EachEndReachesTheClerkAsItShould)
{
    // runGuarded returns true only when the handler ends normally. SilentAbort returns false and
    // logs nothing, bad_alloc logs kOutOfMemoryText, and other exceptions log their own text.
    ScriptedUi ui;
    EXPECT_TRUE(runGuarded(ui, [] {}));
    EXPECT_FALSE(runGuarded(ui, [] { throw SilentAbort(); }));
    EXPECT_FALSE(runGuarded(ui, [] { throw std::bad_alloc(); }));
    EXPECT_FALSE(runGuarded(ui, [] { throw std::runtime_error("銀行入帳檔：壞了"); }));
    EXPECT_EQ(ui.log, (std::vector<std::string>{std::string("error: ") + kOutOfMemoryText, "error: 銀行入帳檔：壞了"}));
}

} // namespace
