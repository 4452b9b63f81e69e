/*
 * Checks the cashing window's record buttons and its search list while header documents are
 * fetched a few at a time. Each test seeds numbered documents, sets the packet size and opens the
 * window. One test walks a table of clicks, checking the shown document and the four navigation
 * buttons after each. The other drives the search dialog from a whenModal watcher, checking that
 * rows arrive as the grid scrolls, before Return picks the last document.
 */
#include "cashing_window_test.h"
#include "modal_driver.h"
#include "ui/bound_controls.h"
#include "ui/search_dialog_window.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>

using namespace nb;

namespace {

// Makes "2024040100" plus i as two digits, for example 5 gives "202404010005". The buffer fits the
// twelve digits and the terminator for i from 0 to 99.
std::string documentNo(int i)
{
    char number[16];
    std::snprintf(number, sizeof number, "2024040100%02d", i);
    return number;
}

class HeaderPacketsWindowTest : public test::CashingWindowTest {
protected:
    void addDocuments(int count)
    {
        for (int i = 1; i <= count; ++i)
            ws.addDocument(documentNo(i), "2024/04/01");
    }
    // Clicks at the button's centre with the mouse rather than calling click().
    void click(const char* button)
    {
        QToolButton* tool = window->toolButton(button);
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->rect().center());
    }
    // Gives one flag per button in First, Prior, Next, Last order, so "0011" means only Next and
    // Last are enabled.
    std::string enabled()
    {
        std::string flags;
        for (const char* button : {"dbSBtnFirst", "dbSBtnPrior", "dbSBtnNext", "dbSBtnLast"})
            flags += window->toolButton(button)->isEnabled() ? '1' : '0';
        return flags;
    }
};

struct ButtonStep {
    const char* click; // nullptr: the window as it opens
    int document;
    const char* enabled; // First, Prior, Next, Last
};

// Five documents in packets of two: every click below crosses or meets a
// packet's end, and the buttons follow the rules of a fully loaded list.
TEST_F(HeaderPacketsWindowTest, RecordButtonsKeepTheirRulesAtEveryPacketBoundary)
{
    addDocuments(5);
    // With two rows per packet, the five documents arrive in packets of 2, 2 and 1.
    ws.setPacketRecords(2);
    open();
    // Arriving at document 5 by Next still leaves "1111". Only a further Next there, or Last,
    // disables Next and Last ("1100"). Likewise, First gives "0011" and Prior at the first
    // document keeps it.
    const ButtonStep steps[] = {
        {nullptr, 1, "0011"},       {"dbSBtnNext", 2, "1111"},  {"dbSBtnNext", 3, "1111"},
        {"dbSBtnNext", 4, "1111"},  {"dbSBtnNext", 5, "1111"},  {"dbSBtnNext", 5, "1100"},
        {"dbSBtnPrior", 4, "1111"}, {"dbSBtnFirst", 1, "0011"}, {"dbSBtnPrior", 1, "0011"},
        {"dbSBtnLast", 5, "1100"},  {"dbSBtnPrior", 4, "1111"}, {"dbSBtnNext", 5, "1111"},
    };
    for (const ButtonStep& step : steps) {
        if (step.click)
            click(step.click);
        // Labels failure messages with the click, or "open" for the first step.
        const std::string at = step.click ? step.click : "open";
        EXPECT_EQ(header("MASTERBILLID"), documentNo(step.document)) << at;
        EXPECT_EQ(enabled(), step.enabled) << at << " to " << step.document;
        EXPECT_EQ(c().DBEdit1->text().toStdString(), documentNo(step.document));
    }
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(HeaderPacketsWindowTest, TheSearchListFetchesAsItIsScrolledAndTakesTheDocumentChosen)
{
    addDocuments(40);
    ws.setPacketRecords(3);
    open();
    // Only the first packet of three is loaded on opening.
    ASSERT_EQ(masterData(*form).loadedRecordCount(), 3u);
    ui.realDialogs = true;
    int shownAtFirst = 0;
    test::whenModal<nb::ui::SearchDialogWindow>(
        [](nb::ui::SearchDialogWindow& dialog) { return dialog.findChild<nb::ui::DataSetGrid*>() != nullptr; },
        [&](nb::ui::SearchDialogWindow& dialog) {
            auto* grid = dialog.findChild<nb::ui::DataSetGrid*>(QStringLiteral("DBGrid1"));
            ASSERT_NE(grid, nullptr);
            // Polls the event loop until the grid has fetched beyond the three rows the header
            // holds.
            QTRY_VERIFY(grid->model()->rowCount() > 3);
            shownAtFirst = grid->model()->rowCount();
            grid->setFocus();
            // Page by page past what was shown: the list asks for more at its end.
            for (int press = 0; press < 20 && grid->currentIndex().row() < shownAtFirst; ++press) {
                QTest::keyClick(grid, Qt::Key_PageDown);
                QCoreApplication::processEvents();
            }
            // More rows than at first, but fewer than all 40, shows the fetching is on demand.
            EXPECT_GT(grid->model()->rowCount(), shownAtFirst);
            EXPECT_LT(grid->model()->rowCount(), 40);
            // Ctrl+End goes to the last document there is.
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            // Row 39 is the fortieth document, so Ctrl+End has to fetch the rest.
            EXPECT_EQ(grid->currentIndex().row(), 39);
            QTest::keyClick(grid, Qt::Key_Return);
        });
    // Opens the search dialog, and the watcher above runs inside its modal loop.
    c().N8->trigger();
    EXPECT_LT(shownAtFirst, 40) << "a list that fills its grid asks for no more";
    EXPECT_EQ(header("MASTERBILLID"), documentNo(40));
    EXPECT_EQ(c().DBEdit1->text().toStdString(), documentNo(40));
    // Taking the last document leaves the header data with every row fetched.
    EXPECT_TRUE(masterData(*form).allRowsFetched());
}

} // namespace
