// The clerk's side of money counted once: a note that another document
// holds, in the real window under mouse and keys.
#include "ui/note_batch_window.h"

#include "common/scripted_ui.h"
#include "notebatch/note_batch_form.h"
#include "notebatch/workstation.h"
#include "ui/bound_controls.h"
#include "ui/check_mark_images.h"
#include "ui/dataset_grid.h"
#include "ui/lookup_combo.h"
#include "ui/mark_cell_delegate.h"
#include "ui/qt_user_interface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>

using namespace nb;
using nb::test::Workstation;

namespace {

constexpr const char* kHolder = "202404300001";

class HeldNoteWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ws.addBankAccount("B1", "012-345-678", "台灣銀行", "1102");
        ws.addNote("N1", "B1", "2024/04/20", 1000);
        ws.addNote("N2", "B1", "2024/04/21", 2500);
        // Stores N1 ticked in the document kHolder, which makes N1 held for any later document; N2
        // stays free and is the control case in every test.
        ws.addDocument(kHolder, "2024/04/30", {{"N1", "T", 1000}});
        // The search state goes in by pointer, and the second callback returns true for every
        // call.
        form = std::make_unique<NoteBatchForm>(NoteBatchEnvironment{
            ui, ws.user, ws.dir(), ws.clock, DateSettings{}, [](const std::string&) {},
            [](const std::string&, const std::vector<std::string>&) { return true; }, &search});
        form->FormCreate();
        // The box is unticked before the window is built, so the window starts with it off.
        form->CheckBox1.setChecked(false);
        window = std::make_unique<nb::ui::NoteBatchWindow>(*form, images);
        ui.attachWindow(window.get());
        window->show();
        window->activateWindow();
        // A fatal failure here stops SetUp, and gtest then skips the test body, so no test runs
        // against a window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

        // A new document of B1, as the clerk starts it.
        window->toolButton("dbSBtnNew1")->click();
        nb::ui::LookupCombo* account = window->controls().wwDBLookupCombo1;
        // Opens the account list with a real click, the way the clerk does, rather than calling
        // showPopup.
        QTest::mouseClick(account, Qt::LeftButton, {}, account->rect().center());
        QTRY_VERIFY(account->view()->isVisible());
        QAbstractItemView* list = account->view();
        // Waits past the double-click interval, plus a 50 ms margin, so the click on the list row
        // is not taken as the second half of a double click on the combo.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QTRY_VERIFY(!list->isVisible());
        ASSERT_EQ(masterData(*form).fieldByName("ACNT_ID").asString(), "B1");
        // Later checks on ui.log then see only the messages that the test's own actions raised.
        ui.log.clear();
    }

    nb::ui::DataSetGrid& grid() const { return *window->controls().bsSkinDBGrid1; }
    // Scans the grid model row by row for the CHK_ID text and returns -1 when no row shows that
    // note, so tests assert it is not negative before relying on it.
    int rowOf(const char* note) const
    {
        const auto& model = grid().gridModel();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, model.columnOf("CHK_ID")).data().toString() == QString::fromLatin1(note))
                return row;
        return -1;
    }
    QModelIndex cell(int row, const char* field) const
    {
        const auto& model = grid().gridModel();
        return model.index(row, model.columnOf(field));
    }
    // Clicks the centre of the CHECKED cell of the note's row in the viewport, so the grid's own
    // mouse handling decides whether the mark toggles.
    void clickMark(const char* note)
    {
        const QModelIndex mark = cell(rowOf(note), "CHECKED");
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(mark).center());
    }

    // Members are destroyed in reverse order: the window goes before the form it shows, and the
    // form before the search state it points to.
    Workstation ws;
    test::ScriptedWindowUi ui;
    SearchState search;
    nb::ui::CheckMarkImages images;
    std::unique_ptr<NoteBatchForm> form;
    std::unique_ptr<nb::ui::NoteBatchWindow> window;
};

TEST_F(HeldNoteWindowTest, TheListNamesTheHolderAndAClickOrTheSpaceBarCannotTickIt)
{
    ASSERT_GE(rowOf("N1"), 0);
    // Only the held note's remark names its holder; the free note's remark is empty.
    EXPECT_EQ(cell(rowOf("N1"), "REMARK").data().toString(), QStringLiteral("已在兌現單 202404300001"));
    EXPECT_EQ(cell(rowOf("N2"), "REMARK").data().toString(), QString());

    clickMark("N1");
    QTest::keyClick(&grid(), Qt::Key_Space);
    // The click and the space bar each raise one warning, so the log holds two identical entries.
    EXPECT_EQ(ui.log, std::vector<std::string>(2, "warning: 票據 N1 已在兌現單 202404300001，不可重複兌現"));
    EXPECT_EQ(lineData(*form).fieldByName("CHECKED").asString(), "F");
    // DBEdit6 counts ticked lines, and it stays at 0 because neither attempt ticked N1.
    EXPECT_EQ(window->controls().DBEdit6->text(), QStringLiteral("0"));

    clickMark("N2");
    EXPECT_EQ(lineData(*form).fieldByName("CHECKED").asString(), "T") << "a free note ticks as ever";
}

TEST_F(HeldNoteWindowTest, AHeldNoteIsDrawnHeldWithItsHolderShownBeforeAnyClickOnTheGrid)
{
    const std::string why = "票據 N1 已在兌現單 202404300001，不可重複兌現";
    const int held = rowOf("N1");
    const int free = rowOf("N2");
    ASSERT_GE(held, 0);
    ASSERT_GE(free, 0);

    // Greyed text, the holder as the tooltip, and the memo as it was.
    EXPECT_EQ(cell(held, "CUST_NAME").data(Qt::ForegroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_FALSE(cell(free, "CUST_NAME").data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(cell(held, "AMOUNT").data(Qt::ToolTipRole).toString().toStdString(), why);
    EXPECT_FALSE(cell(free, "AMOUNT").data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(cell(held, "REMARK").data().toString(), QStringLiteral("已在兌現單 202404300001"));

    // A padlock where the mark would be.
    const QImage drawn = grid().viewport()->grab().toImage();
    const auto lockPixels = [&](int row) {
        const QRect mark = grid().visualRect(cell(row, "CHECKED"));
        int count = 0;
        for (int x = mark.left(); x <= mark.right(); ++x)
            for (int y = mark.top(); y <= mark.bottom(); ++y)
                count += drawn.pixelColor(x, y) == nb::ui::MarkCellDelegate::kLockColour;
        return count;
    };
    EXPECT_GT(lockPixels(held), 20);
    EXPECT_EQ(lockPixels(free), 0);

    // Pointing at the line shows the holder.
    const QPoint at = grid().visualRect(cell(held, "CUST_NAME")).center();
    // Sends the tooltip help event straight to the viewport, with its global position mapped from
    // the viewport point, so no real hover or delay is needed.
    QHelpEvent hover(QEvent::ToolTip, at, grid().viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid().viewport(), &hover);
    EXPECT_EQ(QToolTip::text().toStdString(), why);
    // Hides the tooltip so it does not stay up after the test.
    QToolTip::hideText();

    // The state line names the holder while that line is current, moved to
    // with the keys; not as the first thing after the account is chosen.
    const auto stateLine = [&] {
        return window->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel1Text"))->text().toStdString();
    };
    ASSERT_EQ(lineData(*form).fieldByName("CHK_ID").asString(), "N1") << "the list starts on the held note";
    EXPECT_EQ(stateLine(), "資料新增狀態...");
    grid().setFocus();
    // Moves with the arrow key pointing toward N2's row. The loop is capped at three steps, so a
    // grid that ignores the key fails the ASSERT below instead of hanging.
    for (int steps = 0; steps < 3 && lineData(*form).fieldByName("CHK_ID").asString() != "N2"; ++steps)
        QTest::keyClick(&grid(), held < free ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(lineData(*form).fieldByName("CHK_ID").asString(), "N2");
    EXPECT_EQ(stateLine(), "資料新增狀態...");
    for (int steps = 0; steps < 3 && lineData(*form).fieldByName("CHK_ID").asString() != "N1"; ++steps)
        QTest::keyClick(&grid(), held < free ? Qt::Key_Up : Qt::Key_Down);
    // Only when the current line moves back onto the held note does the state line append a
    // full-width space and the warning text.
    EXPECT_EQ(stateLine(), "資料新增狀態...　" + why);
    // Moving onto the held line only changes the state line; it logs no warning.
    EXPECT_TRUE(ui.log.empty()) << ui.log.size();
}

TEST_F(HeldNoteWindowTest, F8OnANoteAnotherWorkstationTookMeanwhileSaysWhyAndStoresNothing)
{
    clickMark("N2");
    ASSERT_EQ(lineData(*form).fieldByName("CHECKED").asString(), "T");
    // Writes another document holding N2 straight into the database after it was ticked here, as a
    // second workstation would.
    ws.addDocument("202405010009", "2024/05/01", {{"N2", "T", 2500}});

    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_EQ(ui.log, std::vector<std::string>{"warning: 交易失敗..!\n票據 N2 已在兌現單 202405010009，不可重複兌現"});
    // Nothing of this window's document was stored: N2 is linked only to the other document, and
    // no master row exists under the number checked below.
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID) from NOTEBATCH_SUB where CHK_ID = 'N2'"), "202405010009");
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER where MASTERBILLID = '202405010001'"), "0");
}

} // namespace
