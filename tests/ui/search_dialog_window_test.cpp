/*
 * Drives the real search dialog window by keys and mouse over a SearchDialog whose queries go to a
 * FakeProvider, then checks what was fetched, which record the data source is left on, and what
 * went into Search.ini under the table's section. Each test first arms a handler with whenShown
 * and then calls dialog.Execute(), because Execute runs the modal loop and the handler acts from
 * inside it. The ScriptedWindowUi, with realDialogs set, opens the window itself, and its log
 * holds the "search" call followed by any error box.
 */
#include "ui/search_dialog_window.h"

#include "common/scripted_ui.h"
#include "data/dataset/fake_provider.h"
#include "forms/search_dialog.h"
#include "modal_driver.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "ui/dataset_grid.h"
#include "ui/qt_user_interface.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace nb;
using nb::ui::SearchDialogWindow;

namespace {

// There are three caller records. Any search returns the provider's two rows, so the grid's row
// count shows whether a search ran.
class SearchDialogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fills the caller's dataset with three records. These are what the grid shows before any
        // search.
        test::fill(records, 3);
        provider.columnNames = {"ID", "NAME", "AMOUNT"};
        // Two rows, so a search changes the grid from 3 rows to 2. In the first test, row 1 is the
        // row whose NAME is "also".
        provider.rows = {{std::string("9"), std::string("found"), 90.0}, {std::string("8"), std::string("also"), 80.0}};
        ui.realDialogs = true;
        dialog.SearchSource = &source;
        dialog.SourceDataSet = &records;
        // The table name is also the section that ini() reads back from Search.ini.
        dialog.TableName = "CUSTOMERS";
    }

    // Acts once the dialog has activated (its field choice is filled).
    void whenShown(std::function<void(SearchDialogWindow&)> act)
    {
        // The window counts as shown only once ComboBox1 has entries, because the dialog fills its
        // field choice when it activates. A handler that ran earlier would find an empty choice.
        test::whenModal<SearchDialogWindow>(
            [](SearchDialogWindow& w) { return w.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->count() > 0; },
            std::move(act));
    }

    template <typename T>
    static T* control(SearchDialogWindow& w, const char* name)
    {
        // Looks the control up by object name; findChild gives null when no child has that name.
        return w.findChild<T*>(QString::fromLatin1(name));
    }

    // Reads one key from Search.ini in the dialog's folder. The folder is passed to the dialog
    // with a trailing "/".
    std::string ini(const char* key) const { return IniFile(folder.file("Search.ini")).readString("CUSTOMERS", key); }

    test::TempDir folder;
    test::ScriptedWindowUi ui;
    test::FakeProvider provider;
    SearchState state;
    DataSet records{"CDS_Records", test::simpleFields()};
    DataSource source;
    // Declared last because members are built in declaration order, so the provider, the ui, the
    // folder, the state and the records already exist when the dialog is constructed from them.
    SearchDialog dialog{provider, ui, folder.path().string() + "/", state};
};

// Typing "n" and pressing Enter searches once, and the default match mode wraps the text as "%n%".
// The grid then shows the provider's 2 rows. Clicking row 1 and OK leaves the source on CDS_Query
// at "also". The typed text and mode 2 are stored.
TEST_F(SearchDialogWindowTest, EnterInTheTextSearchesAndOkTakesTheFoundRecord)
{
    int shownRows = 0;
    whenShown([&](SearchDialogWindow& w) {
        EXPECT_EQ(control<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("編號"));
        EXPECT_EQ(w.grid()->model()->rowCount(), 3) << "the caller's records before any search";
        auto* text = control<QLineEdit>(w, "Edit1");
        QTest::keyClicks(text, QStringLiteral("n"));
        QTest::keyClick(text, Qt::Key_Return);
        shownRows = w.grid()->model()->rowCount();
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {},
                          w.grid()->visualRect(w.grid()->model()->index(1, 0)).center());
        control<QToolButton>(w, "BTCMDOK")->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(provider.fetchCount, 1);
    ASSERT_EQ(provider.lastParams.size(), 1u);
    EXPECT_EQ(provider.lastParams[0].value, Value{std::string("%n%")});
    EXPECT_EQ(shownRows, 2);
    ASSERT_EQ(source.dataSet(), &dialog.CDS_Query);
    EXPECT_EQ(dialog.CDS_Query.fieldByName("NAME").asString(), "also");
    EXPECT_EQ(ini("Edit"), "n");
    EXPECT_EQ(ini("Radio"), "2");
    EXPECT_EQ(ui.log, std::vector<std::string>{"search"});
}

// SearchAccepted is preset to true, so closing by Escape keeps that earlier answer. No fetch
// happens, and the field choice is still stored as 0.
TEST_F(SearchDialogWindowTest, EscapeInTheFieldChoiceClosesLeavingTheLastAnswer)
{
    state.SearchAccepted = true;
    whenShown([&](SearchDialogWindow& w) {
        QTest::keyClick(control<QComboBox>(w, "ComboBox1")->lineEdit(), Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(provider.fetchCount, 0);
    EXPECT_EQ(ini("Combo"), "0");
}

// Enter in the field choice moves focus to the grid. No search has run, so the grid still shows
// the caller's three records, and Enter on row 2 moves them to ID "3".
TEST_F(SearchDialogWindowTest, EnterGoesFromTheFieldChoiceToTheGridWhereItAccepts)
{
    QString focusAfterEnter;
    whenShown([&](SearchDialogWindow& w) {
        auto* choice = control<QComboBox>(w, "ComboBox1");
        choice->setFocus();
        QTest::keyClick(choice->lineEdit(), Qt::Key_Return);
        focusAfterEnter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {},
                          w.grid()->visualRect(w.grid()->model()->index(2, 0)).center());
        QTest::keyClick(w.grid(), Qt::Key_Return);
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(focusAfterEnter, QStringLiteral("DBGrid1"));
    EXPECT_EQ(records.fieldByName("ID").asString(), "3");
}

// The first radio button is the whole-text mode. Tab leaves it, which searches with "n1" as typed.
// QTRY_COMPARE waits for the fetch to arrive through the event loop. Cancel then makes Execute
// return false, even though SearchAccepted was preset to true.
TEST_F(SearchDialogWindowTest, LeavingTheMatchModeSearchesAndCancelRefuses)
{
    state.SearchAccepted = true;
    whenShown([&](SearchDialogWindow& w) {
        control<QLineEdit>(w, "Edit1")->setText(QStringLiteral("n1"));
        auto* whole = w.findChildren<QRadioButton*>().first();
        whole->setFocus();
        whole->click();
        QTest::keyClick(whole, Qt::Key_Tab);
        QTRY_COMPARE(provider.fetchCount, 1);
        control<QToolButton>(w, "BDCMDNOT")->click();
    });
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(provider.lastParams.size(), 1u);
    EXPECT_EQ(provider.lastParams[0].value, Value{std::string("n1")}) << "whole text: no wildcards added";
}

// Each way out of the dialog, as a clerk takes it.
const std::pair<const char*, std::function<void(SearchDialogWindow&)>> kWaysOut[] = {
    {"Ok", [](SearchDialogWindow& w) { QTest::mouseClick(w.findChild<QToolButton*>("BTCMDOK"), Qt::LeftButton); }},
    {"Cancel", [](SearchDialogWindow& w) { QTest::mouseClick(w.findChild<QToolButton*>("BDCMDNOT"), Qt::LeftButton); }},
    {"CloseBox", [](SearchDialogWindow& w) { w.close(); }},
    {"EscapeInTheFieldChoice",
     [](SearchDialogWindow& w) { QTest::keyClick(w.findChild<QComboBox*>("ComboBox1")->lineEdit(), Qt::Key_Escape); }},
};

// Search.ini is made a folder, so reading it and writing it both fail. Each way out must still
// close the window and leave exactly three log entries: "search", the read error and the write
// error.
TEST_F(SearchDialogWindowTest, AnUnwritableSearchIniIsReportedOnceAndTheDialogStillCloses)
{
    std::filesystem::create_directory(folder.file("Search.ini"));
    for (const auto& [name, leave] : kWaysOut) {
        SCOPED_TRACE(name);
        ui.log.clear();
        bool closed = false;
        // The handler holds its own copy of the way out. If the window is still open,
        // done(Rejected) ends the modal loop so that a failing case does not hang.
        whenShown([&, leave = leave](SearchDialogWindow& w) {
            leave(w);
            closed = !w.isVisible();
            if (!closed)
                w.done(QDialog::Rejected); // so that a failing test ends
        });
        dialog.Execute();
        EXPECT_TRUE(closed);
        // A folder in its place can be neither read when the dialog opens
        // nor written when it closes: each is reported once.
        ASSERT_EQ(ui.log.size(), 3u) << ui.last();
        // rfind with position 0 tests whether the entry starts with the prefix.
        EXPECT_EQ(ui.log[1].rfind("error: 無法讀取檔案", 0), 0u) << ui.log[1];
        EXPECT_EQ(ui.log[2].rfind("error: ", 0), 0u) << ui.log[2];
    }
}

// Stored modes are clamped into 0..2: 7 gives 2, -1 gives 0, and 1 stays 1. The checked button is
// found by its index among the dialog's radio buttons.
TEST_F(SearchDialogWindowTest, AStoredModeOutsideTheThreeIsTakenAsTheNearest)
{
    const std::pair<const char*, int> cases[] = {{"7", 2}, {"-1", 0}, {"1", 1}};
    for (const auto& [stored, nearest] : cases) {
        SCOPED_TRACE(std::string("Radio=") + stored);
        test::writeFile(folder.file("Search.ini"), std::string("[CUSTOMERS]\nRadio=") + stored + "\n");
        // Starts at -2, outside any index, so a dialog with no checked button fails the
        // comparison.
        int checked = -2;
        whenShown([&](SearchDialogWindow& w) {
            const auto modes = w.findChildren<QRadioButton*>();
            for (int i = 0; i < modes.size(); ++i)
                if (modes[i]->isChecked())
                    checked = i;
            QTest::mouseClick(control<QToolButton>(w, "BDCMDNOT"), Qt::LeftButton);
        });
        dialog.Execute();
        EXPECT_EQ(checked, nearest);
        // The dialog was left by Cancel, yet the clamped mode is what gets written back.
        EXPECT_EQ(ini("Radio"), std::to_string(nearest));
    }
}

} // namespace
