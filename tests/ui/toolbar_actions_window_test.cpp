// The cashing window's toolbar and function keys against what the clerk
// typed and what the database holds: cancel, save with the date field still
// being typed in, refresh after a save.
#include "cashing_window_test.h"
#include "ui/bound_controls.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nb;

namespace {

// Fixture for the toolbar and function-key tests, adding a reader of the stored document, a reader
// of the status line and a helper that starts editing a stored document.
class ToolbarActionsTest : public test::CashingWindowTest {
protected:
    // Packs the bill date, memo, total count and the lines into one string, so a single comparison
    // checks header and marks together. Each line is written as CHK_ID followed by CHECKED. For
    // example, a 2024/04/30 document with no memo and N1 ticked gives "2024/04/30||1|N1T".
    std::string stored(const std::string& documentNo)
    {
        // Coalesce keeps a null memo from turning the whole concatenation null. The lines are
        // ordered by CHK_ID so the list does not depend on storage order.
        return ws.scalar("select BILL_DATE || '|' || coalesce(NOTE, '') || '|' || TOTAL_COUNT || '|' || (select "
                         "list(CHK_ID || CHECKED) from (select CHK_ID, CHECKED from NOTEBATCH_SUB where MASTERBILLID "
                         "= :ID order by 1)) from NOTEBATCH_MASTER where MASTERBILLID = :ID",
                         {{"ID", documentNo}});
    }
    // Reads the status panel's label, found by its object name, to see which state the window
    // reports.
    QString stateLine() const { return window->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel1Text"))->text(); }
    // Opens on the document 202404300001 (note N1), starts editing it with
    // F7 from the date field and types `memo` into the memo.
    void editStoredDocument(const QString& memo)
    {
        ws.addNote("N1", "B1", "2024/04/20", 700);
        ws.addDocument("202404300001", "2024/04/30", {{"N1", "T", 700}});
        open();
        // F7 is pressed while the date field holds the focus, the same start the F8 test below
        // depends on.
        QTest::keyClick(c().MaskEdit1, Qt::Key_F7);
        // Clicked first so the memo holds the focus, as a clerk's typing would.
        QTest::mouseClick(c().DBMemo1->viewport(), Qt::LeftButton);
        QTest::keyClicks(c().DBMemo1, memo);
    }
};

TEST_F(ToolbarActionsTest, F9AfterUntickingAndTypingShowsTheStoredDocumentAgain)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "T", 1000}, {"CK2", "T", 500}});
    ws.sql("update NOTEBATCH_MASTER set NOTE = 'stored memo'");
    open();
    focusOffTheDate();
    clickCell(0, "CHK_ID");
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_Tab); // to the mark of CK2
    // Space flips CK2's mark from T to F, so the ticked count drops from 2 to 1.
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_Space);
    ASSERT_EQ(cell(1, "CHECKED").data().toString(), QStringLiteral("F"));
    ASSERT_EQ(c().DBEdit6->text(), QStringLiteral("1"));
    QTest::mouseClick(c().DBMemo1->viewport(), Qt::LeftButton);
    QTest::keyClicks(c().DBMemo1, QStringLiteral(" and more"));
    // Meanwhile another workstation changes the memo.
    ws.sql("update NOTEBATCH_MASTER set NOTE = 'their memo'");
    // Captured after the other workstation's change, so it is the state that the F7/F8 pair at the
    // end must leave untouched.
    const std::string before = stored("202405010001");

    // Sent to the memo, which still holds the focus and unsaved text.
    QTest::keyClick(c().DBMemo1, Qt::Key_F9);

    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    EXPECT_EQ(stateLine(), QStringLiteral("資料檢視狀態..."));
    EXPECT_EQ(lineIds(), (std::vector<std::string>{"CK1", "CK2"}));
    EXPECT_EQ(cell(1, "CHECKED").data().toString(), QStringLiteral("T"));
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("2"));
    // The total is 1000 + 500 for both lines ticked again, not the 1000 of the edited view.
    EXPECT_EQ(c().DBEdit7->text(), QStringLiteral("1500"));
    EXPECT_EQ(c().DBMemo1->toPlainText(), QStringLiteral("their memo")) << "what is stored now";
    EXPECT_TRUE(ui.log.empty()) << ui.last();

    // The next edit starts from the stored marks: saving it changes nothing.
    QTest::keyClick(window.get(), Qt::Key_F7);
    // F7 and F8 go to the window rather than a control, so they work with no field focused.
    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_EQ(stored("202405010001"), before);
}

TEST_F(ToolbarActionsTest, ANewDocumentCancelledWithF9LeavesNothingBehind)
{
    ws.addDocument("202404300001", "2024/04/30", {{"CK1", "T", 1000}});
    ws.addNote("N1", "B1", "2024/04/20", 700);
    open();
    focusOffTheDate();
    // F5 starts a new document. Picking account B1 brings note N1 in, and ticking it gives a count
    // of 1.
    QTest::keyClick(window.get(), Qt::Key_F5);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    clickCell(0, "CHECKED");
    ASSERT_EQ(c().DBEdit6->text(), QStringLiteral("1"));

    QTest::keyClick(window.get(), Qt::Key_F9);

    // After the cancel, the window is back on the one stored document, with its date, line and
    // totals.
    EXPECT_EQ(c().DBEdit1->text(), QStringLiteral("202404300001"));
    EXPECT_EQ(c().MaskEdit1->displayText(), QStringLiteral("2024/04/30"));
    EXPECT_EQ(lineIds(), std::vector<std::string>{"CK1"});
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("1"));
    EXPECT_EQ(c().DBEdit7->text(), QStringLiteral("1000"));
    EXPECT_EQ(masterData(*form).recordCount(), 1u);
    EXPECT_EQ(ws.scalar("select count(*) from NOTEBATCH_MASTER"), "1");
    // Only the stored document's line exists, so nothing of the cancelled one was written.
    EXPECT_EQ(ws.scalar("select list(MASTERBILLID || CHK_ID) from NOTEBATCH_SUB"), "202404300001CK1");
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(ToolbarActionsTest, F8WithTheFocusStillInTheDateFieldSavesTheTypedDate)
{
    editStoredDocument(QStringLiteral("typed memo"));

    // A date that does not read stops the save, with the field's message.
    typeDate(QStringLiteral("20241301"));
    QTest::keyClick(c().MaskEdit1, Qt::Key_F8);
    // The warning is followed by the focus going back to the date field, and the save does not
    // happen.
    EXPECT_EQ(ui.log, (std::vector<std::string>{"warning: 日期格式錯誤..!", "focus: MaskEdit1"}));
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit);
    EXPECT_EQ(stored("202404300001"), "2024/04/30||1|N1T");

    ui.log.clear();
    typeDate(QStringLiteral("20240502"));
    // The focus is still in the date field, so F8 itself must apply the typed date before saving.
    ASSERT_EQ(QApplication::focusWidget(), c().MaskEdit1);
    QTest::keyClick(c().MaskEdit1, Qt::Key_F8);
    EXPECT_TRUE(ui.log.empty()) << ui.last();
    // New date and memo land in one save, leaving the line and count as they were.
    EXPECT_EQ(stored("202404300001"), "2024/05/02|typed memo|1|N1T");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    EXPECT_EQ(c().MaskEdit1->displayText(), QStringLiteral("2024/05/02"));
}

TEST_F(ToolbarActionsTest, RefreshAfterASaveShowsWhatAnotherConnectionStored)
{
    editStoredDocument(QStringLiteral("mine"));
    QTest::keyClick(c().DBMemo1, Qt::Key_F8);
    // A hard check, so the refresh below starts from a saved, browsing window.
    ASSERT_EQ(stored("202404300001"), "2024/04/30|mine|1|N1T");

    // Another workstation stores a document and marks a line of this one.
    ws.addDocument("202405030001", "2024/05/03", {{"CK9", "T", 10}});
    ws.sql("update NOTEBATCH_SUB set REMARK = 'seen' where CHK_ID = 'N1'");
    QToolButton* refresh = window->toolButton("dbSBtnRefresh");
    // The refresh button must be enabled once the save has returned the window to browsing.
    ASSERT_TRUE(refresh->isEnabled());
    QTest::mouseClick(refresh, Qt::LeftButton);

    EXPECT_TRUE(ui.log.empty()) << ui.last();
    // Two records show the other workstation's new document was picked up, and the REMARK shows
    // the lines were reloaded too.
    EXPECT_EQ(masterData(*form).recordCount(), 2u);
    EXPECT_EQ(cell(0, "REMARK").data().toString(), QStringLiteral("seen"));
    QTest::mouseClick(window->toolButton("dbSBtnLast"), Qt::LeftButton);
    EXPECT_EQ(c().DBEdit1->text(), QStringLiteral("202405030001"));
    EXPECT_EQ(lineIds(), std::vector<std::string>{"CK9"});
}

TEST_F(ToolbarActionsTest, ACounterRowErrorWhileTheDateIsAppliedIsShownAsADatabaseError)
{
    ws.addDocument("202404300001", "2024/04/30", {{"CK1", "T", 1000}});
    open();
    QTest::keyClick(c().MaskEdit1, Qt::Key_F5);
    // Asks the test database to refuse inserts into TEMP_NOTEBATCHID for the date about to be
    // typed.
    ws.refuse("TEMP_NOTEBATCHID", "insert", "new.BILL_DATE = '2024/05/09'");
    // Cleared after F5, so only messages from applying the date are counted.
    ui.log.clear();
    typeDate(QStringLiteral("20240509"));
    // Leaving the date field with Tab is what applies the typed date.
    QTest::keyClick(c().MaskEdit1, Qt::Key_Tab);

    // Waits, because the two messages may arrive later through the event loop.
    QTRY_COMPARE(ui.log.size(), std::size_t{2});
    EXPECT_EQ(ui.log[0], "focus: MaskEdit1");
    // rfind at position 0 returning 0 is a prefix check. The message must start with the
    // counter-table text and go on with the engine's error.
    EXPECT_EQ(ui.log[1].rfind("error: 無法建立兌現日期 2024/05/09 的單號計數資料（TEMP_NOTEBATCHID）：SQL_ID: ", 0), 0u)
        << ui.log[1];
    EXPECT_NE(ui.log[1].find("refused by the test"), std::string::npos) << "the engine's words";
    // The header keeps its earlier date rather than the refused one.
    EXPECT_EQ(header("BILL_DATE"), "2024/05/01");
    EXPECT_EQ(QApplication::focusWidget(), c().MaskEdit1);
}

TEST_F(ToolbarActionsTest, F1OpensTheSearchMenuAsAClickOnItsButtonDoes)
{
    open();
    focusOffTheDate();
    QTest::keyClick(window.get(), Qt::Key_F1);
    QMenu* menu = c().bsSkinPopupMenu3;
    // The menu pops up through the event loop, hence the waiting check.
    QTRY_VERIFY(menu->isVisible());
    // Clicks the centre of action N8's rectangle inside the menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(c().N8).center());
    QTRY_VERIFY(!menu->isVisible());
    EXPECT_EQ(ui.log, std::vector<std::string>{"search"});
}

} // namespace
