// The voucher button and the print button, clicked and keyed as a clerk
// does: what reaches the voucher viewer and the print program.
#include "cashing_window_test.h"

#include "platform/single_instance.h"
#include "support/scoped_environment.h"
#include "support/text_files.h"

#include <QToolButton>

#include <filesystem>
#include <optional>

using namespace nb;

namespace {

class HandOverTest : public test::CashingWindowTest {
protected:
    // std::filesystem::copy_file fails if the target exists, so this is called at most once per
    // test.
    void installViewer() { std::filesystem::copy_file(NB_LEDGER_PROBE, ws.dir() + "LedgerSheet.so"); }
    void addVoucher(const std::string& document, const std::string& voucher)
    {
        // Links voucher V to document D through SOURCE_ID, with SOURCE_FLAG 'T', using bound
        // parameters.
        ws.sql("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) values (:V, :D, 'T', 'memo')",
               {{"V", voucher}, {"D", document}});
    }
    // What public.ini held at each call of the viewer.
    std::string viewerCalls() const
    {
        // The probe library appends public.ini's contents plus "--" here on each call.
        const std::string path = ws.dir() + "ledger-calls.txt";
        // The sentinel tells "never called" apart from a call that found an empty public.ini.
        return std::filesystem::exists(path) ? test::readTextFile(path) : std::string("(not called)");
    }
    void clickVoucherButton() { QTest::mouseClick(c().SpeedButton13, Qt::LeftButton); }

    // The print program's single-instance lock lives in this test's folder,
    // away from other tests that run the print program.
    test::ScopedEnvironment lockFolder{"XDG_RUNTIME_DIR", ws.dir()};
};

// Only the first of the two documents has a voucher. The viewer is called once on it, then again
// after Next moves to the second.
TEST_F(HandOverTest, TheVoucherButtonHandsTheShownVoucherToTheViewer)
{
    ws.addDocument("202405010001", "2024/05/01");
    ws.addDocument("202405020001", "2024/05/02");
    addVoucher("202405010001", "V001");
    installViewer();
    open();
    // The shown voucher number comes from the voucher row joined to the first document.
    ASSERT_EQ(c().ED_SourceID->text(), QStringLiteral("V001"));
    clickVoucherButton();
    window->toolButton("dbSBtnNext")->click();
    clickVoucherButton();
    EXPECT_EQ(viewerCalls(), "[ACCBILL]\nMASTERBILLID=V001\n--\n[ACCBILL]\nMASTERBILLID=\n--\n")
        << "written before the viewer runs; a document without a voucher hands an empty number";
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

// No viewer library is installed here, so loading fails with one logged error, yet public.ini has
// already been written with the number.
TEST_F(HandOverTest, WithoutTheViewerTheClerkIsToldAndTheNumberIsWrittenAllTheSame)
{
    ws.addDocument("202405010001", "2024/05/01");
    addVoucher("202405010001", "V001");
    open();
    clickVoucherButton();
    EXPECT_EQ(ui.log, std::vector<std::string>{"error: Unable to Load DLL"});
    EXPECT_EQ(ws.readFile("public.ini"), "[ACCBILL]\nMASTERBILLID=V001\n");
}

TEST_F(HandOverTest, APublicIniThatCannotBeWrittenLoadsNothing)
{
    ws.addDocument("202405010001", "2024/05/01");
    // A directory named public.ini makes writing that file fail.
    std::filesystem::create_directory(ws.dir() + "public.ini");
    installViewer();
    open();
    clickVoucherButton();
    ASSERT_EQ(ui.log.size(), 1u);
    // The single message must name public.ini, and the viewer is never reached.
    EXPECT_NE(ui.log[0].find("public.ini"), std::string::npos) << ui.log[0];
    EXPECT_EQ(viewerCalls(), "(not called)");
}

TEST_F(HandOverTest, APrintProgramThatCannotBeStartedIsReported)
{
    ws.addDocument("202405010001", "2024/05/01");
    // With programsStart false, every program start fails, and the message carries the print
    // program's full path.
    programsStart = false;
    open();
    QTest::mouseClick(window->toolButton("SpeedButton2"), Qt::LeftButton);
    EXPECT_EQ(ui.log, std::vector<std::string>{"error: 無法啟動列印程式 " + ws.dir() + "PrintPick。"});
}

// The state the window is in before printing is asked for.
enum class Before { SavedDocument, NoDocument, NewDocument, PrintRightRefused, PrintProgramRunning };

struct PrintCase {
    const char* name;
    Before before;
    bool byKey;
    // Arguments after the program path. The expected command line is built in the test body.
    std::vector<std::string> arguments; // empty: nothing started
    // The exact ui.log expected afterwards.
    std::vector<std::string> log;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintTest : public HandOverTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTest, StartsThePrintProgramForTheCurrentDocument)
{
    const Before before = GetParam().before;
    if (before != Before::NoDocument)
        ws.addDocument("202405010001", "2024/05/01");
    // The sixth of the seven rights flags is zero, which the PrintRightRefused case expects to
    // block printing with a message.
    if (before == Before::PrintRightRefused)
        ws.writeRights({1, 1, 1, 1, 1, 0, 1});
    // The test holds the print program's single-instance lock for the rest of the test to play a
    // running copy. The lock is released when the optional is destroyed.
    std::optional<SingleInstanceLock> running;
    if (before == Before::PrintProgramRunning) {
        running = SingleInstanceLock::tryAcquire("TFormPrintPick");
        ASSERT_TRUE(running);
    }
    open();
    // F5 starts a new, unsaved document.
    if (before == Before::NewDocument)
        QTest::keyClick(window.get(), Qt::Key_F5);

    if (GetParam().byKey)
        QTest::keyClick(window.get(), Qt::Key_F2);
    else
        QTest::mouseClick(window->toolButton("SpeedButton2"), Qt::LeftButton);
    // The program path goes first, followed by the case's arguments. The vector stays empty when
    // nothing may start.
    std::vector<std::string> expected;
    if (!GetParam().arguments.empty()) {
        expected.push_back(ws.dir() + "PrintPick");
        expected.insert(expected.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    }
    EXPECT_EQ(programsStarted, expected);
    EXPECT_EQ(ui.log, GetParam().log);
}

// A new document passes its provisional number "20240501xxxx", and no document passes an empty
// number. A refused right logs a message and starts nothing, while a running copy silently starts
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintTest,
    ::testing::Values(
        PrintCase{"SavedDocumentByButton", Before::SavedDocument, false, {"FormNoteBatch", "202405010001"}, {}},
        PrintCase{"SavedDocumentByF2", Before::SavedDocument, true, {"FormNoteBatch", "202405010001"}, {}},
        PrintCase{"NoDocumentAtAll", Before::NoDocument, false, {"FormNoteBatch", ""}, {}},
        PrintCase{"NewDocumentItsProvisionalNumber", Before::NewDocument, true, {"FormNoteBatch", "20240501xxxx"}, {}},
        PrintCase{"PrintRightRefused", Before::PrintRightRefused, true, {}, {"message: 權限不足...!"}},
        PrintCase{"PrintProgramAlreadyRunning", Before::PrintProgramRunning, false, {}, {}}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

} // namespace
