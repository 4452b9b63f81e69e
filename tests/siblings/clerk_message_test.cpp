// What the clerk sees when a sibling program refuses or fails: its message
// window, here on the offscreen platform within the test's application.
#include "clerkmessage/clerk_message.h"
#include "notebatchtoacc/transfer_command.h"
#include "platform/single_instance.h"
#include "platform/temp_dir.h"
#include "platform/window_start.h"
#include "printpick/print_pick_command.h"
#include "siblings/program_run.h"
#include "siblings/sibling_database.h"
#include "support/scoped_environment.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sstream>

using nb::test::ScopedEnvironment;
using nb::test::SiblingDatabase;

namespace {

// Plays the clerk: reads each message window that opens and closes it with
// a click on its OK button.
class ClerkAtTheScreen {
public:
    // Every 10 ms the timer checks the top-level widgets for a visible box named ClerkMessage,
    // records it and clicks OK. The name check skips other windows, and the click is what lets a
    // waiting message call return.
    ClerkAtTheScreen()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible() || box->objectName() != QStringLiteral("ClerkMessage"))
                    continue;
                // Title and text are joined into one string so cases can compare it by prefix.
                seen.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
                icons.push_back(box->icon());
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
        });
        timer_.start();
    }

    std::vector<std::string> seen;
    std::vector<QMessageBox::Icon> icons;

private:
    QTimer timer_;
};

TEST(ClerkMessageTest, StaysUntilTheClerkClosesIt)
{
    ClerkAtTheScreen clerk;
    nb::showClerkMessage("傳票拋轉", "找不到兌現單 202405070001");
    // The title given to showClerkMessage appears before the text, with a Warning icon.
    EXPECT_EQ(clerk.seen, std::vector<std::string>{"傳票拋轉: 找不到兌現單 202405070001"});
    EXPECT_EQ(clerk.icons, std::vector<QMessageBox::Icon>{QMessageBox::Warning});
}

// The cashing window marks the programs it starts; the tests below play
// such a start.
class StartedByTheWindow {
    // Sets the marker variable to 1 for as long as the object lives, as a start by the window
    // would.
    ScopedEnvironment mark{nb::kStartedByWindowVariable, "1"};
};

// The clerk of these tests is this process, which answers on the offscreen
// platform: the programs' notice, shown here whatever the platform.
nb::ClerkNotice shownHere(const std::string& title)
{
    // The title is copied into the closure, so the notice does not depend on the caller's string.
    return [title](const std::string& text) { nb::showClerkMessage(title, text); };
}

// An empty platform or display means the variable is unset for that case.
struct PlatformCase {
    const char* name;
    std::optional<std::string> platform;
    std::optional<std::string> display;
    bool looking;
};

class PlatformTest : public testing::TestWithParam<PlatformCase> {};

// A window on a platform nobody sees would wait for ever for its OK.
TEST_P(PlatformTest, AMessageWindowOpensOnlyWhereAPersonCanAnswerIt)
{
    // Each case starts out marked as launched by the window, and WAYLAND_DISPLAY is always
    // cleared, so only the platform and DISPLAY decide. "minimal;xcb" is judged by its first
    // entry, and "offscreen:fontengine=freetype" by the part before the colon. DISPLAY alone, with
    // no platform set, counts as someone looking.
    StartedByTheWindow started;
    ScopedEnvironment platform("QT_QPA_PLATFORM", GetParam().platform);
    ScopedEnvironment x11("DISPLAY", GetParam().display);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    EXPECT_EQ(nb::clerkIsLooking(), GetParam().looking);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, PlatformTest,
    testing::Values(PlatformCase{"Offscreen", "offscreen", ":0", false},
                    PlatformCase{"OffscreenWithOptions", "offscreen:fontengine=freetype", ":0", false},
                    PlatformCase{"Minimal", "minimal", std::nullopt, false},
                    PlatformCase{"MinimalFirstOfSeveral", "minimal;xcb", ":0", false},
                    PlatformCase{"X11", "xcb", ":0", true},
                    PlatformCase{"DisplayAlone", std::nullopt, ":0", true},
                    PlatformCase{"Nothing", std::nullopt, std::nullopt, false}),
    [](const testing::TestParamInfo<PlatformCase>& info) { return std::string(info.param.name); });

TEST(ClerkMessageTest, ARunWithoutADisplayShowsNothing)
{
    StartedByTheWindow started;
    ScopedEnvironment platform("QT_QPA_PLATFORM", std::nullopt);
    ScopedEnvironment x11("DISPLAY", std::nullopt);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    ClerkAtTheScreen clerk;
    // With neither platform nor display set, the notice must show nothing; the 50 ms wait gives
    // the clerk's timer several chances to find a box.
    nb::clerkMessageWindow("傳票拋轉")("沒有兌現單可拋轉傳票。");
    QTest::qWait(50);
    EXPECT_TRUE(clerk.seen.empty());
}

// A script or a terminal on a desktop has a display too, but nobody to
// press OK: the window would wait for ever.
TEST(ClerkMessageTest, ARunTheWindowDidNotStartShowsNothing)
{
    // Only the marker is cleared, and the display settings stay as the test process has them, so
    // the missing marker alone keeps the window shut.
    ScopedEnvironment notStarted(nb::kStartedByWindowVariable, std::nullopt);
    ClerkAtTheScreen clerk;
    nb::clerkMessageWindow("傳票拋轉")("沒有兌現單可拋轉傳票。");
    QTest::qWait(50);
    EXPECT_TRUE(clerk.seen.empty());
}

struct ScriptRunCase {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    int exitCode;
    const char* says;
    // By default the run is a plain script run, without the window's marker.
    bool startedByWindow = false;
};

class ScriptRunTest : public testing::TestWithParam<ScriptRunCase> {};

// Run from a script, or started by the window where nobody sees a window
// (here the offscreen platform): the program ends, within seconds, with its
// code and its reason on the error stream, and waits for nobody.
TEST_P(ScriptRunTest, ARefusalEndsWithItsCodeAndItsReasonOnTheErrorStream)
{
    SiblingDatabase db;
    const nb::test::TempDir lockFolder;
    // Each run gets its own lock folder, so locks from other tests or programs cannot affect it.
    ScopedEnvironment ownLocks("XDG_RUNTIME_DIR", lockFolder.path().string());
    ScopedEnvironment started(nb::kStartedByWindowVariable,
                              GetParam().startedByWindow ? std::optional<std::string>("1") : std::nullopt);
    // The cases rely on this process having a platform set; the assertion stops the test rather
    // than let it pass on some other display setup.
    ASSERT_TRUE(std::getenv("QT_QPA_PLATFORM")) << "the display is what this test is about";
    const nb::test::ProgramRun run = nb::test::runProgram(GetParam().program, GetParam().args, 10000);
    // The program's error stream is printed on failure, so its reason shows in the test log.
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
}

// Each program runs once as a script and once marked as started by the window. The database is
// empty, so the document id is unknown and both runs must refuse with exit code 2.
INSTANTIATE_TEST_SUITE_P(
    Programs, ScriptRunTest,
    testing::Values(ScriptRunCase{"VoucherBuilder", NB_NOTEBATCHTOACC, {"209901010001", "T"}, 2, "does not exist"},
                    ScriptRunCase{"PrintProgram", NB_PRINTPICK, {"FormNoteBatch", "209901010001"}, 2,
                                  "does not exist"},
                    ScriptRunCase{"VoucherBuilderStartedByTheWindowOffscreen", NB_NOTEBATCHTOACC,
                                  {"209901010001", "T"}, 2, "does not exist", true},
                    ScriptRunCase{"PrintProgramStartedByTheWindowOffscreen", NB_PRINTPICK,
                                  {"FormNoteBatch", "209901010001"}, 2, "does not exist", true}),
    [](const testing::TestParamInfo<ScriptRunCase>& info) { return std::string(info.param.name); });

// --- The voucher builder ---

struct TransferCase {
    const char* name;
    std::vector<std::string> args;
    const char* clerkSees; // nothing for a transfer that was done
};

class TransferClerkTest : public testing::TestWithParam<TransferCase> {};

TEST_P(TransferClerkTest, TellsTheClerkWhyInChinese)
{
    SiblingDatabase db;
    // The F on the second document's only line leaves it with nothing ticked, which the
    // NothingTicked case relies on.
    db.addDocument({"202405070001", "2024/05/07", {{"N1", "大同公司", 1000}}});
    db.addDocument({"202405070002", "2024/05/07", {{"N2", "聯華行", 500, "F"}}});
    std::optional<ScopedEnvironment> noDatabase;
    const nb::test::TempDir emptyFolder;
    // For this case NOTEBATCH_DBX_DIR points at an empty folder, and the expected message reports
    // a failed transfer.
    if (std::string(GetParam().name) == "DatabaseUnreachable")
        noDatabase.emplace("NOTEBATCH_DBX_DIR", emptyFolder.path().string() + "/");

    StartedByTheWindow started;
    ClerkAtTheScreen clerk;
    std::ostringstream out, err;
    const int code = nb::voucher::runTransferCommand(GetParam().args, db.folder(), out, err,
                                                     shownHere(nb::voucher::kTransferTitle));
    // An empty expected message marks a transfer that must succeed, with exit code 0 and no
    // window.
    if (*GetParam().clerkSees == '\0') {
        EXPECT_EQ(code, 0) << err.str();
        EXPECT_TRUE(clerk.seen.empty());
        return;
    }
    EXPECT_NE(code, 0);
    ASSERT_EQ(clerk.seen.size(), 1u) << err.str();
    // Only the start is compared, since the unreachable case's message goes on with the error text
    // after its line break.
    EXPECT_EQ(clerk.seen[0].substr(0, std::string(GetParam().clerkSees).size()), GetParam().clerkSees);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, TransferClerkTest,
    testing::Values(TransferCase{"Done", {"202405070001", "T"}, ""},
                    TransferCase{"UnknownDocument", {"209901010001", "T"},
                                 "傳票拋轉: 找不到兌現單 209901010001，無法拋轉傳票；請先存檔。"},
                    TransferCase{"NoDocument", {"", "T"}, "傳票拋轉: 沒有兌現單可拋轉傳票。"},
                    TransferCase{"NothingTicked", {"202405070002", "T"},
                                 "傳票拋轉: 兌現單 202405070002 沒有勾選的票據，無法拋轉傳票。"},
                    TransferCase{"DatabaseUnreachable", {"202405070001", "T"},
                                 "傳票拋轉: 兌現單 202405070001 的傳票拋轉失敗：\n"},
                    TransferCase{"WrongArguments", {"202405070001"}, "傳票拋轉: 傳票拋轉程式的參數不正確"}),
    [](const testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

// --- The print program ---

struct PrintCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* clerkSees;
};

class PrintPickClerkTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintPickClerkTest, TellsTheClerkWhyItPrintsNothing)
{
    SiblingDatabase db;
    db.addDocument({"202405070001", "2024/05/07", {{"N1", "大同公司", 1000}}});
    const nb::test::TempDir lockFolder;
    ScopedEnvironment ownLocks("XDG_RUNTIME_DIR", lockFolder.path().string());
    // AlreadyOpen takes the print program's lock name in this test's lock folder, so the program
    // finds it taken and exits with 4.
    std::optional<nb::SingleInstanceLock> running;
    if (std::string(GetParam().name) == "AlreadyOpen")
        running = nb::SingleInstanceLock::tryAcquire("TFormPrintPick");
    std::optional<ScopedEnvironment> noDatabase;
    if (std::string(GetParam().name) == "DatabaseUnreachable")
        noDatabase.emplace("NOTEBATCH_DBX_DIR", lockFolder.path().string() + "/");

    // Builds argv as main receives it: the program name first and a terminating nullptr. The
    // pointers from data() stay valid only while args is left unchanged.
    std::vector<std::string> args{"PrintPick"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    StartedByTheWindow started;
    ClerkAtTheScreen clerk;
    EXPECT_EQ(nb::printpick::runPrintPick(static_cast<int>(args.size()), argv.data(), nullptr,
                                          shownHere(nb::printpick::kPrintPickTitle)),
              GetParam().exitCode);
    // Each refusal must open exactly one window.
    ASSERT_EQ(clerk.seen.size(), 1u);
    EXPECT_EQ(clerk.seen[0].substr(0, std::string(GetParam().clerkSees).size()), GetParam().clerkSees);
}

// Exit codes are 2 for nothing to print or an unknown document, 3 when reading fails, and 4 when
// the print window is already open.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, PrintPickClerkTest,
    testing::Values(PrintCase{"NoDocument", {"FormNoteBatch", ""}, 2, "應收票據批次兌現: 沒有可列印的兌現單"},
                    PrintCase{"UnknownDocument", {"FormNoteBatch", "209901010001"}, 2,
                              "應收票據批次兌現: 找不到兌現單資料：209901010001"},
                    PrintCase{"DatabaseUnreachable", {"FormNoteBatch", "202405070001"}, 3,
                              "應收票據批次兌現: 讀取兌現單失敗：\n"},
                    PrintCase{"AlreadyOpen", {"FormNoteBatch", "202405070001"}, 4,
                              "應收票據批次兌現: 列印視窗已開啟，請先關閉再列印。"}),
    [](const testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

} // namespace
