/*
 * Tests the print-pick program in layers: parsing its command line, loading a saved cashing
 * document and laying it out as a QTextDocument, the preview window, amount formatting, and runs
 * of the built program. The layout test checks labels, values and totals in the plain text and
 * finds the note table by its seven columns. The window tests drive a real PrintPickWindow, with
 * whenModal answering its file dialog. The program tests give each run its own lock folder and
 * database. They check the written PDF, the single-instance lock named TFormPrintPick, and the
 * exit codes for an unknown document or form.
 */
#include "platform/single_instance.h"
#include "platform/temp_dir.h"
#include "printpick/print_document.h"
#include "printpick/print_layout.h"
#include "printpick/print_pick_command.h"
#include "printpick/print_pick_window.h"
#include "siblings/program_run.h"
#include "siblings/sibling_database.h"
#include "support/scoped_environment.h"
#include "ui/modal_driver.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>
#include <QTest>
#include <QTextTable>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

using namespace nb::printpick;
using nb::test::ProgramRun;
using nb::test::runProgram;
using nb::test::SavedDocument;
using nb::test::SiblingDatabase;

namespace {

const std::string kProgram = NB_PRINTPICK;
constexpr const char* kDocument = "202405070001";

SavedDocument documentOfThreeNotes()
{
    // The third note carries "F", and the layout test expects its customer to be left out. The
    // other two sum to 1,234,567.5 + 2,500 = 1,237,067.50, the total the layout must show.
    return {kDocument,
            "2024/05/07",
            {{"CK0001", "大同公司", 1234567.5}, {"CK0002", "聯華行", 2500}, {"CK0003", "退票客戶", 700, "F"}},
            "B1",
            "1102",
            std::nullopt,
            "本週兌現"};
}

// When refused is set, parsing must return an error string, and the other fields are not checked.
struct ArgsCase {
    std::vector<std::string> args;
    std::string documentNo;
    std::string pdfPath;
    bool refused = false;
};

class PrintPickArgsTest : public testing::TestWithParam<ArgsCase> {};

TEST_P(PrintPickArgsTest, ReadsFormDocumentAndPdfFile)
{
    // The result holds either the options or a message saying why the command line was refused.
    const auto parsed = parsePrintPickArgs(GetParam().args);
    if (GetParam().refused) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parsed));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<PrintPickOptions>(parsed)) << std::get<std::string>(parsed);
    const auto& options = std::get<PrintPickOptions>(parsed);
    EXPECT_EQ(options.form, "FormNoteBatch");
    EXPECT_EQ(options.documentNo, GetParam().documentNo);
    EXPECT_EQ(options.pdfPath, GetParam().pdfPath);
}

// --pdf is accepted as a separate value or as --pdf=, before or after the other arguments. A
// missing document number becomes empty. A --pdf without a value, an extra argument, or an unknown
// option is refused.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, PrintPickArgsTest,
    testing::Values(ArgsCase{{"FormNoteBatch", kDocument}, kDocument, ""},
                    ArgsCase{{"FormNoteBatch", kDocument, "--pdf", "out.pdf"}, kDocument, "out.pdf"},
                    ArgsCase{{"--pdf=out.pdf", "FormNoteBatch", kDocument}, kDocument, "out.pdf"},
                    // The cashing window without a document passes an empty number.
                    ArgsCase{{"FormNoteBatch", ""}, "", ""}, ArgsCase{{"FormNoteBatch"}, "", ""},
                    ArgsCase{{}, "", "", true}, ArgsCase{{"FormNoteBatch", kDocument, "extra"}, "", "", true},
                    ArgsCase{{"FormNoteBatch", kDocument, "--pdf"}, "", "", true},
                    ArgsCase{{"FormNoteBatch", kDocument, "--print"}, "", "", true}));

// Only the root frame's direct child frames are searched, and the first with seven columns is
// taken as the note table. A nested table would not be found.
QTextTable* linesTable(QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table && table->columns() == 7)
            return table;
    }
    return nullptr;
}

TEST(PrintPickLayoutTest, ShowsTheFormsLabelsTheTickedNotesAndTheTotals)
{
    SiblingDatabase db;
    db.addDocument(documentOfThreeNotes());
    const auto document = loadPrintDocument(db.connection(), kDocument);
    ASSERT_TRUE(document);
    // A document number that is not stored gives an empty result.
    EXPECT_FALSE(loadPrintDocument(db.connection(), "209901010001"));

    const auto layout = layoutPrintDocument(*document);
    const QString text = layout->toPlainText();
    for (const char* expected :
         {"應收票據批次兌現", "兌現單號", "202405070001", "兌現日期", "2024/05/07", "兌現帳戶", "B1", "兌現帳號",
          "012-345-B1", "銀行名稱", "台灣銀行", "製單", "A001", "會計部門", "A200 財務部", "備註", "本週兌現", "序",
          "票據編號", "客戶名稱", "到期日期", "預兌日期", "票面金額", "本幣金額", "大同公司", "1,234,567.50",
          "張數合計", "票面合計", "金額合計", "1,237,067.50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("退票客戶")));

    QTextTable* lines = linesTable(*layout);
    ASSERT_NE(lines, nullptr);
    // Three rows also confirms that the "F" note has no row.
    EXPECT_EQ(lines->rows(), 3);  // title row and two notes
    EXPECT_EQ(lines->format().headerRowCount(), 1);  // repeated on every page
}

TEST(PrintPickWindowTest, SaysWhatItIsFitsItsScreenAndPreviewsEveryPage)
{
    PrintDocument document;
    document.number = kDocument;
    // 150 lines are enough to need at least three pages.
    for (int i = 0; i < 150; ++i)
        document.lines.push_back({"CK" + std::to_string(i), "大同公司", "2024/05/01", "2024/05/07", 100, 100});

    PrintPickWindow window(document);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("列印預覽 兌現單 ") + QString::fromUtf8(kDocument));
    window.show();
    const QRect room = window.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(window.frameGeometry())) << "a 900 x 1000 preview on a smaller screen";
    // The preview is refreshed before pageCount so the pages have been laid out.
    window.preview()->updatePreview();
    EXPECT_GE(window.preview()->pageCount(), 3);
}

TEST(PrintPickWindowTest, ProposesThePdfInTheDocumentsFolderAndSaysWhereItWrote)
{
    nb::test::TempDir home;
    // HOME is moved to a temporary folder, and XDG_CONFIG_HOME to a path inside it. That way no
    // user-dirs setting of the real account changes where the documents folder is.
    const nb::test::ScopedEnvironment ownHome("HOME", home.path().string());
    const nb::test::ScopedEnvironment noUserDirs("XDG_CONFIG_HOME", home.file("config"));
    std::filesystem::create_directories(home.path() / "Documents");
    PrintDocument document;
    document.number = kDocument;
    document.lines.push_back({"CK1", "大同公司", "2024/05/01", "2024/05/07", 100, 100});
    PrintPickWindow window(document);
    window.show();

    QString proposed;
    // The handler is registered before the action runs, because the dialog opens modally inside
    // trigger(). It records the proposed path and presses Return to accept it.
    nb::test::whenModal<QFileDialog>(nullptr, [&proposed](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposed = QDir(dialog.directory()).filePath(name->text());
        QTest::keyClick(name, Qt::Key_Return);
    });
    window.findChild<QAction*>(QStringLiteral("actSavePdf"))->trigger();

    const std::string written = (home.path() / "Documents" / (std::string(kDocument) + ".pdf")).string();
    EXPECT_EQ(proposed.toStdString(), written);
    // The file must begin with the PDF header.
    EXPECT_EQ(nb::test::readFile(written).substr(0, 4), "%PDF");
    EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), "已存成 PDF：" + written);
}

TEST(PrintPickAmountTest, GroupsThousandsWithTwoDecimals)
{
    EXPECT_EQ(amountText(0), "0.00");
    // Values are rounded to two places before grouping: 999.999 shows as 1,000.00.
    EXPECT_EQ(amountText(999.999), "1,000.00");
    EXPECT_EQ(amountText(1234567.5), "1,234,567.50");
    EXPECT_EQ(amountText(-12345), "-12,345.00");
    // -0.001 rounds to zero and must show without a minus sign.
    EXPECT_EQ(amountText(-0.001), "0.00");
}

// Runs of the real program, each with a lock folder of its own so that no
// other test's print program counts as running.
class PrintPickProgramTest : public testing::Test {
protected:
    // Each test starts with the three-note document stored.
    PrintPickProgramTest() { db.addDocument(documentOfThreeNotes()); }

    std::string pdfPath() const { return folder.file("document.pdf"); }

    // folder is declared before lockFolder because lockFolder's initializer reads folder.path().
    // Members are built in declaration order.
    nb::test::TempDir folder;
    nb::test::ScopedEnvironment lockFolder{"XDG_RUNTIME_DIR", folder.path().string()};
    SiblingDatabase db;
};

TEST_F(PrintPickProgramTest, WritesThePdfOfASavedDocumentInChineseType)
{
    const ProgramRun run = runProgram(kProgram, {"FormNoteBatch", kDocument, "--pdf", pdfPath()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string pdf = nb::test::readFile(pdfPath());
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    // The name of the embedded CJK font must appear in the file.
    EXPECT_NE(pdf.find("NotoSansCJK"), std::string::npos) << "the form's Chinese font is not embedded";
}

TEST_F(PrintPickProgramTest, WritesThePdfUnderANameThatIsNotUtf8)
{
    // Latin-1 bytes, as an older system names its files. Started without
    // QProcess, which would pass the name on as UTF-8.
    const std::string path = folder.file("cash\xe9-\xff.pdf");
    const std::vector<std::string> args{kProgram, "FormNoteBatch", kDocument, "--pdf", path};
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn with the test's environ passes the path bytes as they are. It returns 0 on
    // success.
    ASSERT_EQ(::posix_spawn(&child, kProgram.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_TRUE(nb::test::readFile(path).starts_with("%PDF-"));
    // Any other .pdf in the folder would mean the name was re-encoded on the way.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.path().extension() != ".pdf" || entry.path() == path) << "also wrote " << entry.path();
}

TEST_F(PrintPickProgramTest, RefusesToStartWhileAnotherHoldsThePrintLock)
{
    {
        // While running holds the lock, the program must end with 4, name the lock on standard
        // error, and write no PDF.
        const auto running = nb::SingleInstanceLock::tryAcquire("TFormPrintPick");
        ASSERT_TRUE(running);
        const ProgramRun run = runProgram(kProgram, {"FormNoteBatch", kDocument, "--pdf", pdfPath()});
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_NE(run.err.find("TFormPrintPick"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(pdfPath()));
    }
    // Once running has left its scope, the same command must succeed.
    const ProgramRun afterwards = runProgram(kProgram, {"FormNoteBatch", kDocument, "--pdf", pdfPath()});
    EXPECT_EQ(afterwards.exitCode, 0) << afterwards.err;
}

TEST_F(PrintPickProgramTest, ReportsADocumentOrFormItDoesNotKnow)
{
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {{{"FormNoteBatch", "209901010001", "--pdf", pdfPath()}, 2},
                 {{"FormNoteBatch", "", "--pdf", pdfPath()}, 2},
                 {{"FormOther", kDocument, "--pdf", pdfPath()}, 1}};
    // All cases share one PDF path, so a file left by an earlier case would also fail the later
    // checks.
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(kProgram, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.args[1] << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(pdfPath()));
    }
}

} // namespace
