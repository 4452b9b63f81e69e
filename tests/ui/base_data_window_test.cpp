/*
 * Tests BaseDataWindow, the Qt window shown for a BaseDataForm: its toolbar, how the buttons'
 * enabled state follows the data set's cursor and state, the rights checks that refuse a button or
 * key, the function keys, and the ways a modal run ends. Each test builds a fixture that writes a
 * rights file, creates the form, fills an in-memory DataSet, links it through the form's
 * DataSource1, attaches the window to a scripted UI that logs every message, error, minimise and
 * close, and waits until the window is active. The modal tests run the window inside the
 * application's own event loop, so quitting the application can be tested as a separate way out.
 */
#include "ui/base_data_window.h"

#include "common/scripted_ui.h"
#include "data/dataset/dataset.h"
#include "forms/rights_file.h"
#include "platform/silent_abort.h"
#include "ui/qt_user_interface.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace nb;
using nb::test::RightsFolder;
using nb::ui::BaseDataWindow;

namespace {

// Starts from RightsFolder::all(1), one entry per right column in the order listed, and zeroes
// only the one that matches; for example "S_POST" clears entry 3 and leaves the other six at 1.
std::vector<int> rightsWithout(const char* column)
{
    static const char* columns[] = {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"};
    std::vector<int> rights = RightsFolder::all(1);
    for (std::size_t i = 0; i < rights.size(); ++i)
        if (std::string_view(columns[i]) == column)
            rights[i] = 0;
    return rights;
}

// A data-entry form over one in-memory set, with a close handler that can
// be made to fail once.
class TestForm : public BaseDataForm {
public:
    using BaseDataForm::BaseDataForm;
    // Counts every call. When failNextClose is set, it clears the flag before throwing, so exactly
    // one close fails and the next one goes through.
    void FormClose() override
    {
        ++closeHandlerRuns;
        if (failNextClose) {
            failNextClose = false;
            throw std::runtime_error("Cannot write Bill.ini");
        }
    }
    int closeHandlerRuns = 0;
    bool failNextClose = false;
};

class BaseDataWindowTest : public ::testing::Test {
protected:
    // The rights file is written before FormCreate. The set is filled and put on its first record
    // before it is linked to DataSource1, so the first button states describe a cursor at the
    // start. The ASSERT here only leaves this helper, not the test.
    void open(std::size_t rows, std::vector<int> rights = RightsFolder::all(1))
    {
        folder.write({{"FormTest", rights}});
        form.FormCreate();
        records.createDataSet();
        for (std::size_t i = 0; i < rows; ++i)
            records.appendRecord({"R" + std::to_string(i + 1)});
        records.first();
        form.DataSource1.setDataSet(&records);
        ui.attachWindow(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Runs the window modally inside the application's own loop, as in a
    // host, with `during` running once the run has begun.
    int runModal(std::function<void()> during)
    {
        // The outer timer fires only once exec's loop is running. It queues `during` and then
        // enters window.runModal, whose own loop runs `during`. When runModal returns, exit(0)
        // ends exec, so `result` is written before this function reads it.
        int result = -1;
        QTimer::singleShot(0, &window, [&] {
            QTimer::singleShot(0, &window, during);
            result = window.runModal();
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        return result;
    }

    bool enabled(const char* button) const { return window.toolButton(button)->isEnabled(); }
    void click(const char* button) { window.toolButton(button)->click(); }
    QString stateLine() const { return window.findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel1Text"))->text(); }

    // Members are built in declaration order, and form takes folder.path() and ui, so both must be
    // declared above it; window takes form and so comes last.
    RightsFolder folder;
    test::ScriptedWindowUi ui;
    TestForm form{"FormTest", "測試視窗", ui, folder.path()};
    DataSet records{"CDS_Test", {FieldDef{"ID", FieldType::Text, 10}}};
    BaseDataWindow window{form};
};

TEST_F(BaseDataWindowTest, IsTheFormsWindowWithItsToolbar)
{
    open(1);
    EXPECT_EQ(window.objectName(), QStringLiteral("FormTest"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("測試視窗"));
    EXPECT_EQ(window.size(), QSize(792, 487));
    EXPECT_EQ(window.toolButton("dbSBtnNext")->geometry(), QRect(361, 1, 47, 45));
    EXPECT_EQ(window.toolButton("dbSBtnFirst")->toolTip(), QStringLiteral("首筆記錄"));
    EXPECT_EQ(window.toolButton("SpeedButtonN")->text(), QStringLiteral("關閉"));
    const Qt::WindowFlags caption = window.windowFlags();
    EXPECT_TRUE(caption.testFlag(Qt::WindowMinimizeButtonHint)) << "the caption bar offers minimise";
    EXPECT_TRUE(caption.testFlag(Qt::WindowMaximizeButtonHint)) << "and maximise";
    EXPECT_TRUE(caption.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(caption.testFlag(Qt::WindowSystemMenuHint));
    window.showMaximized();
    EXPECT_TRUE(window.isMaximized());
    window.showNormal();
}

// With three rows the cursor starts on R1, so First and Prior start disabled. One Prior from R2
// lands on R1 but keeps First enabled; only a second Prior, which hits the beginning, disables
// them. Once editing starts, Save is enabled, Next is disabled and the status line shows the edit
// text.
TEST_F(BaseDataWindowTest, NavigationButtonsFollowTheCursor)
{
    open(3);
    EXPECT_FALSE(enabled("dbSBtnFirst"));
    EXPECT_FALSE(enabled("dbSBtnPrior"));
    EXPECT_TRUE(enabled("dbSBtnNext"));
    EXPECT_FALSE(enabled("dbSBtnSave"));
    EXPECT_TRUE(enabled("SpeedButton1"));

    click("dbSBtnNext");
    EXPECT_TRUE(enabled("dbSBtnFirst"));
    click("dbSBtnPrior");
    EXPECT_TRUE(enabled("dbSBtnFirst")) << "Prior back to the first record does not reach the beginning";
    EXPECT_TRUE(enabled("dbSBtnPrior"));
    click("dbSBtnPrior");
    EXPECT_EQ(records.fieldByName("ID").asString(), "R1");
    EXPECT_FALSE(enabled("dbSBtnFirst"));
    EXPECT_FALSE(enabled("dbSBtnPrior"));

    click("dbSBtnEdit");
    EXPECT_TRUE(enabled("dbSBtnSave"));
    EXPECT_FALSE(enabled("dbSBtnNext"));
    EXPECT_EQ(stateLine(), QStringLiteral("資料編輯狀態..."));
}

// A click without the insert right only logs the refusal: the set stays in Browse with its two
// records.
TEST_F(BaseDataWindowTest, ARefusedButtonSaysSoAndDoesNothing)
{
    open(2, rightsWithout("S_INSERT"));
    click("dbSBtnNew1");
    EXPECT_EQ(ui.log, std::vector<std::string>{"message: 權限不足...!"});
    EXPECT_EQ(records.state(), DataSetState::Browse);
    EXPECT_EQ(records.recordCount(), 2u);
}

// refusedRight null means every right is granted. `before` puts the set into the state the key
// acts on. The remaining fields are the state, record count, UI log and status line expected
// afterwards.
struct FunctionKeyCase {
    const char* name;
    std::size_t rows;
    const char* refusedRight;
    std::function<void(DataSet&, test::ScriptedWindowUi&)> before;
    Qt::Key key;
    DataSetState state;
    std::size_t recordCount;
    std::vector<std::string> log;
    QString stateLine;
};

// Makes gtest print only the case name, not the raw bytes of a struct that holds a std::function.
void PrintTo(const FunctionKeyCase& c, std::ostream* os) { *os << c.name; }

class FunctionKeyTest : public BaseDataWindowTest, public ::testing::WithParamInterface<FunctionKeyCase> {};

// The key goes straight to the window, so its action runs even when its button is disabled. F8
// while browsing, for example, still tries to post and logs the data set's own error.
TEST_P(FunctionKeyTest, RunsItsButtonWhateverTheButtonsState)
{
    const FunctionKeyCase& c = GetParam();
    open(c.rows, c.refusedRight ? rightsWithout(c.refusedRight) : RightsFolder::all(1));
    if (c.before)
        c.before(records, ui);
    QTest::keyClick(&window, c.key);
    EXPECT_EQ(records.state(), c.state);
    EXPECT_EQ(records.recordCount(), c.recordCount);
    EXPECT_EQ(ui.log, c.log);
    EXPECT_EQ(stateLine(), c.stateLine);
}

// The beforePost hook shows a message and then throws SilentAbort. The F5 case expects only that
// message in the log and the set still in Edit, so the window must swallow the abort without
// logging an error.
void vetoEveryPost(DataSet& records, test::ScriptedWindowUi& ui)
{
    records.beforePost = [&ui](DataSet&) {
        ui.showMessage("vetoed");
        throw SilentAbort();
    };
    records.edit();
    records.fieldByName("ID").setAsString("changed");
}

// F8 with S_POST refused logs the refusal rather than the data set's error, so the right is
// checked first. F7 on an empty set leaves one record in Insert. F6 while inserting drops the new
// record and goes back to two. F9 ends an edit even without S_EDIT.
INSTANTIATE_TEST_SUITE_P(
    Keys, FunctionKeyTest,
    ::testing::Values(
        FunctionKeyCase{"F8WhileBrowsing", 1, nullptr, nullptr, Qt::Key_F8, DataSetState::Browse, 1,
                        {"error: CDS_Test: Dataset not in edit or insert mode"}, QStringLiteral("資料檢視狀態...")},
        FunctionKeyCase{"F8RefusedBeforeItFails", 1, "S_POST", nullptr, Qt::Key_F8, DataSetState::Browse, 1,
                        {"message: 權限不足...!"}, QStringLiteral("資料檢視狀態...")},
        FunctionKeyCase{"F5WithAVetoedPost", 2, nullptr, vetoEveryPost, Qt::Key_F5, DataSetState::Edit, 2,
                        {"message: vetoed"}, QStringLiteral("資料編輯狀態...")},
        FunctionKeyCase{"F7OnAnEmptySet", 0, nullptr, nullptr, Qt::Key_F7, DataSetState::Insert, 1, {},
                        QStringLiteral("資料新增狀態...")},
        FunctionKeyCase{"F6WhileInserting", 2, nullptr, [](DataSet& r, test::ScriptedWindowUi&) { r.insert(); },
                        Qt::Key_F6, DataSetState::Browse, 2, {}, QStringLiteral("資料檢視狀態...")},
        FunctionKeyCase{"F9NeedsNoRight", 2, "S_EDIT", [](DataSet& r, test::ScriptedWindowUi&) { r.edit(); }, Qt::Key_F9,
                        DataSetState::Browse, 2, {}, QStringLiteral("資料檢視狀態...")}),
    [](const ::testing::TestParamInfo<FunctionKeyCase>& info) { return std::string(info.param.name); });

struct ClosePathCase {
    const char* name;
    std::function<void(BaseDataWindow&)> request;
    bool closeHandlerRuns;
};

void PrintTo(const ClosePathCase& c, std::ostream* os) { *os << c.name; }

class ClosePathTest : public BaseDataWindowTest, public ::testing::WithParamInterface<ClosePathCase> {};

// Every path ends with Cancel and a hidden window. FormClose runs for the toolbar button and the
// caption-bar close but not for an application quit, and endedByQuit is true only for the quit.
TEST_P(ClosePathTest, EndsTheModalRunWithCancel)
{
    open(1);
    BaseDataWindow& w = window;
    const int result = runModal([&] { GetParam().request(w); });
    EXPECT_EQ(result, ModalResult::Cancel);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(form.closeHandlerRuns, GetParam().closeHandlerRuns ? 1 : 0);
    EXPECT_EQ(window.endedByQuit(), !GetParam().closeHandlerRuns);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ClosePathTest,
    ::testing::Values(
        ClosePathCase{"CloseButton", [](BaseDataWindow& w) { w.toolButton("SpeedButtonN")->click(); }, true},
        ClosePathCase{"CaptionBar", [](BaseDataWindow& w) { w.close(); }, true},
        ClosePathCase{"Quit", [](BaseDataWindow&) { QCoreApplication::quit(); }, false}),
    [](const ::testing::TestParamInfo<ClosePathCase>& info) { return std::string(info.param.name); });

// The first click's FormClose throws. The error is logged and the window stays visible with result
// None. Fifty milliseconds later a second click closes it, so the log shows "close" once for each
// attempt, with the error between them.
TEST_F(BaseDataWindowTest, AFailingCloseHandlerKeepsTheWindowOpenUntilTheNextClose)
{
    open(1);
    form.failNextClose = true;
    bool openAfterFailure = false;
    const int result = runModal([&] {
        click("SpeedButtonN");
        QTimer::singleShot(50, &window, [&] {
            openAfterFailure = window.isVisible() && window.result() == ModalResult::None;
            click("SpeedButtonN");
        });
    });
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(result, ModalResult::Cancel);
    EXPECT_EQ(form.closeHandlerRuns, 2);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"close", "error: Cannot write Bill.ini", "close"}));
}

// Escape and Return are pressed first. The window is still visible 50 ms later, and the close that
// follows runs FormClose just once.
TEST_F(BaseDataWindowTest, EnterAndEscapeNeitherCloseNorClick)
{
    open(1);
    bool stillOpen = false;
    const int result = runModal([&] {
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_Return);
        QTimer::singleShot(50, &window, [&] {
            stillOpen = window.isVisible();
            window.close();
        });
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, ModalResult::Cancel);
    EXPECT_EQ(form.closeHandlerRuns, 1);
}

// Without the browse right, the Next click logs one refusal. During the modal run a second
// message, a minimise and a close follow, after which Timer1 is disabled. The modal run's `during`
// does nothing, so the run can only have ended through that close.
TEST_F(BaseDataWindowTest, WithoutTheBrowseRightTheTimerClosesTheWindow)
{
    open(2, rightsWithout("S_BROWSE"));
    form.FormShow();
    click("dbSBtnNext");
    const int result = runModal([] {});
    EXPECT_EQ(result, ModalResult::Cancel);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"message: 權限不足...!", "message: 權限不足", "minimize", "close"}));
    EXPECT_EQ(form.closeHandlerRuns, 1);
    EXPECT_FALSE(form.Timer1.enabled());
}

} // namespace
