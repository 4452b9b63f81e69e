// Ticking notes from the bank's file in the window, by mouse and keys:
// Ctrl+I, Qt's file dialog, the confirmation dialog and its buttons.
#include "cashing_window_test.h"
#include "modal_driver.h"
#include "ui/bound_controls.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "support/scoped_environment.h"
#include "ui/statement_match_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <filesystem>

using namespace nb;
using nb::ui::StatementMatchWindow;

namespace {

// Scans the top-level rows under the view's root index, column 0, for the given display text. When
// nothing matches it returns an invalid index, so callers can poll until the file system model has
// listed the file.
QModelIndex findItem(const QAbstractItemView& view, const QString& name)
{
    const QAbstractItemModel& model = *view.model();
    for (int row = 0; row < model.rowCount(view.rootIndex()); ++row) {
        const QModelIndex item = model.index(row, 0, view.rootIndex());
        if (item.data().toString() == name)
            return item;
    }
    return {};
}

// Notes of B1 (account 001-1) due on 2024/04/28 in the local currency; N6
// is on a stored document already.
class StatementWindowTest : public test::CashingWindowTest {
protected:
    // Every note is of B1, and N6 is already on document 202404300001. Setting CURRAMT to AMOUNT
    // and RATE to 1 makes every note local currency, until a test changes one.
    void SetUp() override
    {
        CashingWindowTest::SetUp();
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/04/21", 2500);
        ws.addNote("N3", "B1", "2024/04/22", 400);
        ws.addNote("N4", "B1", "2024/04/22", 400);
        ws.addNote("N5", "B1", "2024/04/23", 700);
        ws.addNote("N6", "B1", "2024/04/23", 800);
        ws.addDocument("202404300001", "2024/04/30", {{"N6", "T", 800}});
        ws.sql("update CHKRCV set CURRAMT = AMOUNT, RATE = 1");
        ui.realDialogs = true;
    }

    // F5 starts a new document, and picking B1 lists its six notes in the order N1 to N6. marks()
    // and the row numbers in the tests follow this order.
    void startNewDocument()
    {
        open();
        focusOffTheDate();
        QTest::keyClick(window.get(), Qt::Key_F5);
        pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
        ASSERT_EQ(lineIds(), (std::vector<std::string>{"N1", "N2", "N3", "N4", "N5", "N6"}));
    }
    // Writes a CSV that names account 001-1 above its header row and returns its full path. It
    // overwrites bank.csv on each call.
    std::string writeExport(const std::string& rows)
    {
        ws.writeFile("bank.csv", "帳號：001-1\n票據號碼,入帳金額,入帳日,摘要\n" + rows);
        return ws.dir() + "bank.csv";
    }
    // Ctrl+I on the grid; the file's path typed into the file dialog, which
    // is then opened by its button; `inDialog` plays the clerk's part in the
    // match dialog, when one is expected.
    void importFile(const std::string& path, std::function<void(StatementMatchWindow&)> inDialog = {})
    {
        // The shortcut reaches an active window only, which a dialog just
        // closed may not have handed back yet.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const auto fileChosen = std::make_shared<bool>(false);
        test::whenModal<QFileDialog>(nullptr, [path, fileChosen](QFileDialog& dialog) {
            *fileChosen = true;
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setFocus();
            QTest::keyClicks(name, QString::fromStdString(path));
            // The completer's popup, which typing may open, is hidden before the Open button is
            // clicked.
            if (QCompleter* completer = name->completer())
                completer->popup()->hide();
            auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QPushButton* openButton = buttons->button(QDialogButtonBox::Open);
            QTest::mouseClick(openButton, Qt::LeftButton);
        });
        // The match dialog's handler is armed before Ctrl+I, because the key press runs the file
        // dialog and then the match dialog modally. A test that expects a refusal passes no
        // handler.
        if (inDialog)
            test::whenModal<StatementMatchWindow>(nullptr, std::move(inDialog));
        c().bsSkinDBGrid1->setFocus();
        QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_I, Qt::ControlModifier);
        ASSERT_TRUE(*fileChosen) << "Ctrl+I opened no file dialog";
    }
    // Gives one character per grid row, taken from the CHECKED column's display text. For example,
    // "TFFTFF" means N1 and N4 are ticked.
    std::string marks() const
    {
        std::string text;
        const auto& model = c().bsSkinDBGrid1->gridModel();
        for (int row = 0; row < model.rowCount(); ++row)
            text += cell(row, "CHECKED").data(Qt::DisplayRole).toString().toStdString();
        return text;
    }

    static QTableView* table(StatementMatchWindow& dialog)
    {
        return dialog.findChild<QTableView*>(QStringLiteral("grdStatementMatch"));
    }
    static void clickMark(StatementMatchWindow& dialog, int row)
    {
        QTableView* view = table(dialog);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, StatementReview::Chosen)).center());
    }
    // An invalid QVariant means the row has no check box and cannot be chosen.
    static QVariant markOf(StatementMatchWindow& dialog, int row)
    {
        return table(dialog)->model()->index(row, StatementReview::Chosen).data(Qt::CheckStateRole);
    }
    static QString matchOf(StatementMatchWindow& dialog, int row)
    {
        return table(dialog)->model()->index(row, StatementReview::Match).data().toString();
    }
    static QString summaryOf(StatementMatchWindow& dialog)
    {
        return dialog.findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
    }
    static void press(StatementMatchWindow& dialog, const char* button)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
};

// Five credits. N1 matches exactly. The blank-numbered 400 fits both N3 and N4, so it takes two
// rows. N5 is returned, N6 is on another document, and X9 has no note. That makes six rows.
const char* const kExport = "N1,1000,2024/04/28,託收\n"
                            ",400,2024/04/29,託收\n"
                            "N5,700,2024/04/28,退票\n"
                            "N6,800,2024/04/28,託收\n"
                            "X9,99,2024/04/28,託收\n";

// The match dialog shows the six rows, and the clerk's choices in it are reflected only after the
// tick button is pressed.
TEST_F(StatementWindowTest, CtrlIThenTheFileThenTheClerksChoiceTicksTheNotes)
{
    startNewDocument();
    bool shown = false;
    importFile(writeExport(kExport), [&](StatementMatchWindow& dialog) {
        shown = true;
        ASSERT_EQ(table(dialog)->model()->rowCount(), 6) << "the ambiguous entry shows both notes";
        EXPECT_EQ(markOf(dialog, 0), Qt::Checked) << "the exact match comes chosen";
        EXPECT_EQ(matchOf(dialog, 1), QStringLiteral("多張可能，請擇一"));
        EXPECT_EQ(markOf(dialog, 1), Qt::Unchecked);
        EXPECT_EQ(matchOf(dialog, 3), QStringLiteral("退票"));
        EXPECT_FALSE(markOf(dialog, 3).isValid());
        EXPECT_EQ(matchOf(dialog, 4), QStringLiteral("已在兌現單 202404300001"));
        EXPECT_EQ(matchOf(dialog, 5), QStringLiteral("無對應票據"));
        EXPECT_EQ(summaryOf(dialog), QStringLiteral("將勾選 1 張，票面合計 1000.00；無對應票據的入帳 2 筆；退票 1 筆"));

        // Clicking row 1 checks N3. Space on row 2 then checks N4 and clears N3, because one
        // credit pays one note. Clicks on rows 3 and 4 change nothing, since those rows have no
        // check box.
        clickMark(dialog, 1); // N3
        QTest::keyClick(table(dialog), Qt::Key_Down);
        QTest::keyClick(table(dialog), Qt::Key_Space); // N4 instead
        clickMark(dialog, 3); // the returned cheque
        clickMark(dialog, 4); // the note on another document
        EXPECT_EQ(markOf(dialog, 1), Qt::Unchecked);
        EXPECT_EQ(markOf(dialog, 2), Qt::Checked);
        EXPECT_FALSE(markOf(dialog, 3).isValid());
        EXPECT_FALSE(markOf(dialog, 4).isValid());
        // The ambiguous credit now has a note, so the unmatched count drops from 2 to 1. The
        // chosen total is 1000 + 400 = 1400.
        EXPECT_EQ(summaryOf(dialog), QStringLiteral("將勾選 2 張，票面合計 1400.00；無對應票據的入帳 1 筆；退票 1 筆"));
        EXPECT_EQ(marks(), "FFFFFF") << "nothing is ticked before the clerk confirms";
        press(dialog, "btnTickMatched");
    });
    EXPECT_TRUE(shown);
    // N1 and N4 are ticked. DBEdit6 shows their count and DBEdit7 their total of 1400.
    EXPECT_EQ(marks(), "TFFTFF");
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("2"));
    EXPECT_EQ(c().DBEdit7->text(), QStringLiteral("1400"));
    EXPECT_EQ(ui.log, (std::vector<std::string>{"statement file in: ", "statement match"}));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel1Text"))->text(),
              QStringLiteral("已依銀行入帳檔 bank.csv 勾選 2 張票據"));
}

// Cancel ticks nothing. The second import ticks N1. The third shows N1 as already ticked, with no
// check box and nothing to tick, so the count stays 1 and the total stays 1000.
TEST_F(StatementWindowTest, CancellingChangesNothingAndReadingTheFileAgainTicksNothingTwice)
{
    startNewDocument();
    const std::string path = writeExport(kExport);
    importFile(path, [](StatementMatchWindow& dialog) { press(dialog, "btnCancel"); });
    EXPECT_EQ(marks(), "FFFFFF");
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("0"));

    importFile(path, [](StatementMatchWindow& dialog) { press(dialog, "btnTickMatched"); });
    ASSERT_EQ(marks(), "TFFFFF");
    importFile(path, [](StatementMatchWindow& dialog) {
        EXPECT_EQ(matchOf(dialog, 0), QStringLiteral("相符（已勾選）"));
        EXPECT_FALSE(markOf(dialog, 0).isValid());
        EXPECT_EQ(summaryOf(dialog), QStringLiteral("將勾選 0 張，票面合計 0.00；無對應票據的入帳 2 筆；退票 1 筆"));
        press(dialog, "btnTickMatched");
    });
    EXPECT_EQ(marks(), "TFFFFF");
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("1"));
    EXPECT_EQ(c().DBEdit7->text(), QStringLiteral("1000"));
}

// A camt.053 statement for account 002-2 is refused with a warning before any match dialog shows,
// so no handler is armed.
TEST_F(StatementWindowTest, AStatementOfAnotherAccountIsRefusedBeforeAnythingShows)
{
    startNewDocument();
    ws.writeFile("other.xml", R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08"><BkToCstmrStmt>
<Stmt><Acct><Id><Othr><Id>002-2</Id></Othr></Id></Acct>
<Ntry><Amt Ccy="TWD">1500</Amt><CdtDbtInd>CRDT</CdtDbtInd><ValDt><Dt>2024-04-28</Dt></ValDt>
<NtryDtls><TxDtls><Refs><ChqNb>N1</ChqNb></Refs></TxDtls></NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>)");
    importFile(ws.dir() + "other.xml");
    EXPECT_EQ(ui.log, (std::vector<std::string>{"statement file in: ",
                                                "warning: 銀行入帳檔的帳號 002-2 不是兌現帳戶 B1 的帳號 001-1，未勾選任何票據"}));
    EXPECT_EQ(marks(), "FFFFFF");
}

// A camt.053 file of two statements: another account's first, then B1's.
TEST_F(StatementWindowTest, OnlyTheStatementOfTheDocumentsAccountCountsInAFileOfTwo)
{
    startNewDocument();
    const auto statementOf = [](const char* account, const char* number, const char* amount) {
        return std::string("<Stmt><Acct><Id><Othr><Id>") + account + "</Id></Othr></Id></Acct><Ntry><Amt Ccy=\"TWD\">"
            + amount + "</Amt><CdtDbtInd>CRDT</CdtDbtInd><ValDt><Dt>2024-04-28</Dt></ValDt><NtryDtls><TxDtls>"
            + "<Refs><ChqNb>" + number + "</ChqNb></Refs></TxDtls></NtryDtls></Ntry></Stmt>";
    };
    ws.writeFile("two.xml", R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08"><BkToCstmrStmt>)"
                                + statementOf("555000111", "N2", "2500") + statementOf("001-1", "N1", "1000")
                                + "</BkToCstmrStmt></Document>");
    importFile(ws.dir() + "two.xml", [](StatementMatchWindow& dialog) {
        ASSERT_EQ(table(dialog)->model()->rowCount(), 1) << "the other account's entry is left out";
        EXPECT_EQ(matchOf(dialog, 0), QStringLiteral("相符"));
        EXPECT_EQ(summaryOf(dialog),
                  QStringLiteral("將勾選 1 張，票面合計 1000.00；無對應票據的入帳 0 筆；略過其他帳戶的對帳單 1 份"));
        clickMark(dialog, 0);
        clickMark(dialog, 0);
        press(dialog, "btnTickMatched");
    });
    EXPECT_EQ(marks(), "TFFFFF");
}

// 3500 = N1 1000 + N2 2500, the only set that adds up to it. Clicking either row chooses the whole
// set.
TEST_F(StatementWindowTest, ASumThatPaysSeveralNotesIsChosenAsOneSet)
{
    startNewDocument();
    importFile(writeExport(",3500,2024/04/28,\n"), [](StatementMatchWindow& dialog) {
        ASSERT_EQ(table(dialog)->model()->rowCount(), 2);
        EXPECT_EQ(matchOf(dialog, 0), QStringLiteral("合計相符（2 張）"));
        EXPECT_EQ(markOf(dialog, 0), Qt::Unchecked) << "offered, not chosen";
        EXPECT_EQ(markOf(dialog, 1), Qt::Unchecked);
        clickMark(dialog, 1);
        EXPECT_EQ(markOf(dialog, 0), Qt::Checked) << "the whole set";
        EXPECT_EQ(markOf(dialog, 1), Qt::Checked);
        EXPECT_EQ(summaryOf(dialog), QStringLiteral("將勾選 2 張，票面合計 3500.00；無對應票據的入帳 0 筆"));
        press(dialog, "btnTickMatched");
    });
    EXPECT_EQ(marks(), "TTFFFF");
    EXPECT_EQ(c().DBEdit7->text(), QStringLiteral("3500"));

    // A sum that several sets make up offers none.
    importFile(writeExport(",1100,2024/04/28,\n"), [](StatementMatchWindow& dialog) {
        ASSERT_EQ(table(dialog)->model()->rowCount(), 1);
        EXPECT_EQ(matchOf(dialog, 0), QStringLiteral("合計可能（多組）"));
        EXPECT_FALSE(markOf(dialog, 0).isValid());
        press(dialog, "btnCancel");
    });
}

// Both 700 credits fit only N5. Neither comes chosen, and checking the second clears the first,
// because N5 can pay just one credit. The resulting "FFFFTF" marks row 4, N5.
TEST_F(StatementWindowTest, TwoCreditsForOneNoteNeitherComesChosenAndOnlyOneGetsIt)
{
    startNewDocument();
    importFile(writeExport(",700,2024/04/27,\n,700,2024/04/29,\n"), [](StatementMatchWindow& dialog) {
        ASSERT_EQ(table(dialog)->model()->rowCount(), 2);
        for (int row : {0, 1}) {
            EXPECT_EQ(matchOf(dialog, row), QStringLiteral("多張可能，請擇一"));
            EXPECT_EQ(markOf(dialog, row), Qt::Unchecked);
        }
        clickMark(dialog, 0);
        clickMark(dialog, 1);
        EXPECT_EQ(markOf(dialog, 0), Qt::Unchecked) << "N5 pays one credit";
        EXPECT_EQ(markOf(dialog, 1), Qt::Checked);
        EXPECT_EQ(summaryOf(dialog), QStringLiteral("將勾選 1 張，票面合計 700.00；無對應票據的入帳 1 筆"));
        press(dialog, "btnTickMatched");
    });
    EXPECT_EQ(marks(), "FFFFTF");
}

// CURRAMT 80000 at RATE 32 gives a face amount of 2500 in a foreign currency, so a TWD credit of
// 2500 does not match it. The USD credit for N3 does not match a local note either. The clerk may
// still choose row 1 by hand, and the summary keeps a separate total for each currency.
TEST_F(StatementWindowTest, ACreditInAnotherCurrencyIsNeverAMatchAndTotalsKeepTheirCurrencies)
{
    // N2 is a foreign cheque: its local amount is not its face amount.
    ws.sql("update CHKRCV set CURRAMT = 80000, RATE = 32 where ID = 'N2'");
    startNewDocument();
    ws.writeFile("bank.csv", "帳號：001-1\n票據號碼,入帳金額,幣別,入帳日\n"
                             "N1,1000,TWD,2024/04/28\nN2,2500,TWD,2024/04/28\nN3,400,USD,2024/04/28\n");
    importFile(ws.dir() + "bank.csv", [](StatementMatchWindow& dialog) {
        ASSERT_EQ(table(dialog)->model()->rowCount(), 3);
        EXPECT_EQ(matchOf(dialog, 0), QStringLiteral("相符"));
        EXPECT_EQ(matchOf(dialog, 1), QStringLiteral("幣別不符"));
        EXPECT_EQ(table(dialog)->model()->index(1, StatementReview::Amount).data().toString(),
                  QStringLiteral("2500.00 TWD"));
        EXPECT_EQ(table(dialog)->model()->index(1, StatementReview::NoteAmount).data().toString(),
                  QStringLiteral("2500.00 外幣"));
        EXPECT_EQ(matchOf(dialog, 2), QStringLiteral("幣別不符"));
        EXPECT_EQ(table(dialog)->model()->index(2, StatementReview::NoteAmount).data().toString(),
                  QStringLiteral("400.00 TWD"));
        EXPECT_EQ(markOf(dialog, 1), Qt::Unchecked) << "never chosen for the clerk";
        clickMark(dialog, 1);
        EXPECT_EQ(summaryOf(dialog),
                  QStringLiteral("將勾選 2 張，票面合計 TWD 1000.00、外幣 2500.00；無對應票據的入帳 1 筆"));
        press(dialog, "btnTickMatched");
    });
    EXPECT_EQ(marks(), "TTFFFF");
}

// When the file names no account, the tick button stays disabled until the clerk checks the
// confirmation. The click at x = 8 aims at the check box's indicator.
TEST_F(StatementWindowTest, AFileThatNamesNoAccountIsTakenOnlyOnceTheClerkSaysWhose)
{
    startNewDocument();
    ws.writeFile("bank.csv", "票據號碼,入帳金額,入帳日\nN1,1000,2024/04/28\n");
    importFile(ws.dir() + "bank.csv", [](StatementMatchWindow& dialog) {
        auto* confirm = dialog.findChild<QCheckBox*>(QStringLiteral("chkAccountConfirmed"));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->text(), QStringLiteral("此檔未載明帳號，確認這是兌現帳戶 B1（帳號 001-1）的銀行入帳檔"));
        auto* tick = dialog.findChild<QPushButton*>(QStringLiteral("btnTickMatched"));
        EXPECT_FALSE(tick->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton, {}, QPoint(8, confirm->height() / 2));
        EXPECT_TRUE(tick->isEnabled());
        press(dialog, "btnTickMatched");
    });
    EXPECT_EQ(marks(), "TFFFFF");

    // A file that names the account asks nothing.
    importFile(writeExport("N2,2500,2024/04/28,\n"), [](StatementMatchWindow& dialog) {
        EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("chkAccountConfirmed")), nullptr);
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btnTickMatched"))->isEnabled());
        press(dialog, "btnCancel");
    });
}

TEST_F(StatementWindowTest, TheGridsMenuOffersItOnlyWhileADocumentOfAnAccountIsEdited)
{
    ws.addDocument("202405010001", "2024/05/01", {{"N2", "F", 2500}});
    ws.sql("update NOTEBATCH_MASTER set ACNT_NO = '001-1'");
    ws.sql("update NOTEBATCH_SUB set CURRAMT = AMOUNT, RATE = 1");
    open();
    focusOffTheDate();
    window->toolButton("dbSBtnLast")->click();
    ASSERT_EQ(header("MASTERBILLID"), "202405010001");
    QAction* action = c().actTickFromStatement;
    EXPECT_TRUE(c().bsSkinDBGrid1->actions().contains(action));
    EXPECT_EQ(action->text(), QStringLiteral("依銀行入帳檔勾選…"));
    EXPECT_FALSE(action->isEnabled()) << "browsing";
    c().bsSkinDBGrid1->setFocus();
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(ui.log.empty()) << ui.last();

    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_TRUE(action->isEnabled());
    importFile(writeExport("N2,2500,2024/04/28,\n"), [](StatementMatchWindow& dialog) {
        press(dialog, "btnTickMatched");
    });
    EXPECT_EQ(marks(), "T");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"statement file in: ", "statement match"}));
    EXPECT_FALSE(action->isEnabled()) << "saved, browsing again";
    EXPECT_EQ(ws.scalar("select TOTAL_AMOUNT from NOTEBATCH_MASTER where MASTERBILLID = '202405010001'"), "2500");
}

} // namespace

// Qt's file dialog as the clerk drives it: typed keys, Enter, a double click.
// A bank file without entries is refused with its path named, which tells
// which file was opened.
class StatementFileDialogTest : public StatementWindowTest {
protected:
    // A folder with a Chinese name holds empty.csv, which has a header and no entries. Opening
    // that file is refused with a warning that names its path, and opened() checks for that
    // warning.
    void SetUp() override
    {
        StatementWindowTest::SetUp();
        elsewhere = ws.dir() + "其他銀行檔";
        std::filesystem::create_directories(elsewhere);
        test::writeFile(elsewhere + "/empty.csv", "帳號：001-1\n票據號碼,入帳金額,入帳日,摘要\n");
        startNewDocument();
    }

    // Ctrl+I; `play` is the clerk's part in the file dialog, which must end
    // it. A box of the dialog's own ("not found") is closed and its text
    // kept in qtSaid.
    void chooseInDialog(std::function<void(QFileDialog&)> play)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const auto shown = std::make_shared<bool>(false);
        test::whenModal<QFileDialog>(nullptr, [this, play, shown](QFileDialog& dialog) {
            *shown = true;
            // Parented to the dialog, so it is deleted with it. Every 20 ms it takes any message
            // box on top, keeps its text in qtSaid and rejects it.
            auto* boxes = new QTimer(&dialog); // goes with the dialog
            QObject::connect(boxes, &QTimer::timeout, [this, boxes] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    qtSaid += box->text();
                    box->reject();
                }
            });
            boxes->start(20);
            play(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        c().bsSkinDBGrid1->setFocus();
        QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_I, Qt::ControlModifier);
        ASSERT_TRUE(*shown) << "Ctrl+I opened no file dialog";
    }
    // Key by key, as a clerk types it (QTest's own typing knows ASCII only).
    static void typeThenEnter(QFileDialog& dialog, const QString& text)
    {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        // ASCII characters go through keyClick. Any other character is sent as a key event with
        // Key_unknown that carries the character as its text.
        for (const QChar character : text) {
            if (character.unicode() < 0x80)
                QTest::keyClick(name, character.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
        QTest::keyClick(name, Qt::Key_Return);
    }
    void startIn(const std::string& folder)
    {
        // The LastFolder value in Bill.ini's Statement section sets where the file dialog starts.
        IniFile(ws.dir() + "Bill.ini").writeString("Statement", "LastFolder", folder);
    }
    bool opened(const std::string& path) const
    {
        return logged("warning: 銀行入帳檔 \"" + path + "\" 沒有入帳資料，未勾選任何票據");
    }

    std::string elsewhere;
    QString qtSaid;
};

TEST_F(StatementFileDialogTest, WhatIsTypedOrDoubleClickedIsOpened)
{
    const std::string file = elsewhere + "/empty.csv";
    const QString folder = QString::fromStdString(elsewhere);

    startIn(ws.dir());
    chooseInDialog([&](QFileDialog& dialog) { typeThenEnter(dialog, QString::fromStdString(file)); });
    EXPECT_TRUE(opened(file)) << "a full path in another folder: " << ui.last();

    ui.log.clear();
    startIn(ws.dir());
    chooseInDialog([&](QFileDialog& dialog) {
        typeThenEnter(dialog, folder);
        // Enter on a folder path moves the dialog into that folder and does not accept it.
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), folder) << "Enter on a folder goes there";
        typeThenEnter(dialog, QStringLiteral("empty.csv"));
    });
    EXPECT_TRUE(opened(file)) << "a folder, then a name: " << ui.last();

    ui.log.clear();
    startIn(elsewhere);
    chooseInDialog([&](QFileDialog& dialog) { typeThenEnter(dialog, QStringLiteral("empty.csv")); });
    EXPECT_TRUE(opened(file)) << "a name in the start folder: " << ui.last();

    ui.log.clear();
    // No startIn call is made here, so the dialog starts where the earlier call left it, in the
    // folder that holds empty.csv.
    chooseInDialog([&](QFileDialog& dialog) {
        // The list or the detail view, whichever the dialog shows.
        QAbstractItemView* files = nullptr;
        for (auto* view : dialog.findChildren<QAbstractItemView*>())
            if (view->isVisible() && (view->objectName() == "listView" || view->objectName() == "treeView"))
                files = view;
        ASSERT_NE(files, nullptr);
        QModelIndex item;
        // Polls until the file system model has listed empty.csv and the view has laid it out with
        // a non-empty rectangle.
        QTRY_VERIFY((item = findItem(*files, QStringLiteral("empty.csv"))).isValid()
                    && !files->visualRect(item).isEmpty());
        // A double click as the mouse sends it: a click, then the second press.
        const QPoint at = files->visualRect(item).center();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_TRUE(opened(file)) << "a double click: " << ui.last();
    // No box of Qt's own appeared on any of the four ways.
    EXPECT_TRUE(qtSaid.isEmpty()) << qtSaid.toStdString();
}

TEST_F(StatementFileDialogTest, StartsInTheLastFolderElseTheDownloadsElseHome)
{
    test::TempDir home;
    // HOME and XDG_CONFIG_HOME point into the scratch home. With no user-dirs file under the
    // config folder, the downloads folder resolves to HOME/Downloads.
    test::ScopedEnvironment ownHome("HOME", home.path().string());
    test::ScopedEnvironment noUserDirs("XDG_CONFIG_HOME", home.file("config"));
    std::filesystem::create_directories(home.path() / "Downloads");
    const auto startedIn = [this] {
        QString folder;
        chooseInDialog([&folder](QFileDialog& dialog) { folder = QDir(dialog.directory()).absolutePath(); });
        return folder.toStdString();
    };

    startIn(elsewhere);
    EXPECT_EQ(startedIn(), elsewhere);
    // A LastFolder that no longer exists falls back to Downloads. Once Downloads is removed, with
    // LastFolder still missing, the dialog falls back to home.
    startIn(ws.dir() + "gone");
    EXPECT_EQ(startedIn(), (home.path() / "Downloads").string());
    std::filesystem::remove(home.path() / "Downloads");
    EXPECT_EQ(startedIn(), home.path().string());
}
