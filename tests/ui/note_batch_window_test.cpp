/*
 * Drives the note batch window with real mouse, key and wheel events on top of the shared
 * cashing-window fixture. The fixture's helpers open the window, reach its controls through c(),
 * click and read grid cells, and read the current header and line fields. Each test seeds
 * documents, notes, departments or rights in the workstation before open(), acts through QTest,
 * and then checks three things together: the form's datasets and their state, what the controls
 * show, and the scripted UI log. That log must stay empty unless a warning or dialog is expected.
 * Two parameterised suites cover focus keys and input on closed lookup lists.
 */
#include "ui/note_batch_window.h"

#include "cashing_window_test.h"
#include "ui/bound_controls.h"
#include "ui/dataset_grid.h"
#include "ui/lookup_combo.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace nb;
using nb::test::StoredLine;
using nb::test::Workstation;

namespace {

using NoteBatchWindowTest = test::CashingWindowTest;

TEST_F(NoteBatchWindowTest, ShowsTheCurrentDocumentAndFollowsTheToolbar)
{
    // Only CK1 of the first document is ticked, so its count is 1 and its total is 1000; CK2's 500
    // is left out of both.
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "T", 1000}, {"CK2", "F", 500}});
    ws.addDocument("202405020001", "2024/05/02", {{"CK3", "T", 200}});
    open();
    EXPECT_EQ(window->objectName(), QStringLiteral("FormNoteBatch"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("應收票據批次兌現"));
    EXPECT_EQ(c().DBEdit1->text(), QStringLiteral("202405010001"));
    EXPECT_EQ(c().MaskEdit1->displayText(), QStringLiteral("2024/05/01"));
    EXPECT_EQ(c().wwDBLookupCombo1->shownText(), QStringLiteral("B1"));
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("1"));
    EXPECT_EQ(c().DBEdit7->text(), QStringLiteral("1000"));
    ASSERT_EQ(c().bsSkinDBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, "CHK_ID").data().toString(), QStringLiteral("CK2"));
    // Grid column 3 is the customer-name column, checked through its header text.
    EXPECT_EQ(c().bsSkinDBGrid1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("客戶名稱"));

    // Next moves to the second document. The header and the grid both follow it, and the grid
    // shrinks to that document's single line.
    window->toolButton("dbSBtnNext")->click();
    EXPECT_EQ(c().DBEdit1->text(), QStringLiteral("202405020001"));
    EXPECT_EQ(c().MaskEdit1->displayText(), QStringLiteral("2024/05/02"));
    EXPECT_EQ(c().bsSkinDBGrid1->model()->rowCount(), 1);
    EXPECT_TRUE(window->toolButton("dbSBtnFirst")->isEnabled());
    EXPECT_TRUE(window->toolButton("dbSBtnPrior")->isEnabled());
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

// One focus-key case: name becomes the test name and is what PrintTo prints, from and to are
// object names, and key is the single key pressed.
struct FocusKeyCase {
    const char* name;
    const char* from;
    Qt::Key key;
    const char* to;
};

// Gives gtest a readable label for a case instead of dumping the struct's bytes.
void PrintTo(const FocusKeyCase& c, std::ostream* os) { *os << c.name; }

class FocusKeyTest : public NoteBatchWindowTest, public ::testing::WithParamInterface<FocusKeyCase> {};

TEST_P(FocusKeyTest, EnterAndEscapeMoveBetweenTabStops)
{
    ws.addDocument("202405010001", "2024/05/01");
    open();
    // Focus is moved off the date first, because leaving the date while browsing warns and takes
    // focus back, as a test below shows.
    focusOffTheDate();
    auto* from = window->findChild<QWidget*>(QString::fromLatin1(GetParam().from));
    from->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), from);
    QTest::keyClick(from, GetParam().key);
    // Guards the dereference below in case the key left no widget focused.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(GetParam().to));
}

// Covers both Return and the keypad Enter key.
INSTANTIATE_TEST_SUITE_P(
    Keys, FocusKeyTest,
    ::testing::Values(FocusKeyCase{"EnterOnTheNumberSkipsTheReadOnlyEdits", "DBEdit1", Qt::Key_Return, "wwDBLookupCombo1"},
                      FocusKeyCase{"EscapeOnTheAccountGoesBackToTheDate", "wwDBLookupCombo1", Qt::Key_Escape, "MaskEdit1"},
                      FocusKeyCase{"EnterOnTheBankNameReachesTheDepartment", "DBEdit5", Qt::Key_Enter, "wwDBLookupCombo3"}),
    [](const ::testing::TestParamInfo<FocusKeyCase>& info) { return std::string(info.param.name); });

TEST_F(NoteBatchWindowTest, TabVisitsTheTabStopsInOrderAndCtrlTabLeavesTheGrid)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1}});
    open();
    window->toolButton("dbSBtnEdit")->click(); // so that leaving the date asks nothing
    c().MaskEdit1->setFocus();
    std::vector<std::string> visited;
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        // Records an empty name when nothing has focus, so a lost focus shows up in the comparison
        // instead of crashing.
        visited.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    };
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Tab);
    press(Qt::Key_Tab, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Tab);
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier);
    // With one line, Tab inside the grid stays there, so the fourth and fifth Tab both land on the
    // grid, and only Ctrl+Tab moves on to DBMemo1. The order also wraps from CheckBox1 to
    // MaskEdit1.
    EXPECT_EQ(visited, (std::vector<std::string>{"wwDBLookupCombo1", "wwDBLookupCombo3", "Edit1", "bsSkinDBGrid1",
                                                 "bsSkinDBGrid1", "DBMemo1", "ED_SourceID", "ED_SourceMark",
                                                 "CheckBox1", "MaskEdit1", "CheckBox1", "ED_SourceMark",
                                                 "ED_SourceID", "DBMemo1", "bsSkinDBGrid1", "bsSkinDBGrid1",
                                                 "Edit1"}));
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(NoteBatchWindowTest, TabAndShiftTabWalkTheMarksLineByLine)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1}, {"CK2", "F", 2}, {"CK3", "F", 3}});
    open();
    focusOffTheDate();
    clickCell(0, "CHK_ID");
    std::vector<std::string> walked;
    // Starting from CK1, three Tabs give CK2, CK3, CK3 and three Shift+Tabs give CK2, CK1, CK1, so
    // the walk stops at the last and first lines instead of leaving the grid.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab,
                              Qt::Key_Backtab}) {
        QTest::keyClick(c().bsSkinDBGrid1, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), c().bsSkinDBGrid1);
        // Every step lands on the mark column, whichever column the walk started in.
        ASSERT_EQ(c().bsSkinDBGrid1->currentIndex().column(), cell(0, "CHECKED").column());
        walked.push_back(line("CHK_ID"));
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"CK2", "CK3", "CK3", "CK2", "CK1", "CK1"}));
    EXPECT_EQ(line("CHECKED"), "F") << "Tab does not toggle the mark";
}

TEST_F(NoteBatchWindowTest, EnterInTheGridGoesToTheMarkOfTheNextLine)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1}, {"CK2", "F", 2}, {"CK3", "F", 3}});
    open();
    focusOffTheDate();
    clickCell(1, "CHK_ID");
    ASSERT_EQ(line("CHK_ID"), "CK2");
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_Return);
    EXPECT_EQ(c().bsSkinDBGrid1->currentIndex(), cell(2, "CHECKED"));
    EXPECT_EQ(line("CHK_ID"), "CK3");
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_Return);
    // On the last line Enter stays on that line's mark instead of wrapping or leaving the grid.
    EXPECT_EQ(c().bsSkinDBGrid1->currentIndex(), cell(2, "CHECKED"));
    EXPECT_EQ(line("CHECKED"), "F") << "Enter does not toggle the mark";
}

TEST_F(NoteBatchWindowTest, AClickOrTheSpaceBarOnTheMarkTogglesItAndTheTotals)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1000}, {"CK2", "F", 500}});
    open();
    focusOffTheDate();
    // A click on a cell other than the mark only changes the current line and leaves the document
    // in Browse.
    clickCell(1, "CHK_ID");
    EXPECT_EQ(line("CHECKED"), "F") << "a click elsewhere only moves";
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);

    // Clicking the mark both ticks it and puts the document into edit state: count 1 and total
    // 1000 from CK1.
    clickCell(0, "CHECKED");
    EXPECT_EQ(line("CHK_ID"), "CK1");
    EXPECT_EQ(line("CHECKED"), "T");
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("1"));
    EXPECT_EQ(c().DBEdit7->text(), QStringLiteral("1000"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel1Text"))->text(),
              QStringLiteral("資料編輯狀態..."));

    clickCell(1, "CHECKED");
    // The click ticks CK2 and the space bar unticks it, so the count returns to 1.
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_Space);
    EXPECT_EQ(line("CHECKED"), "F") << "the click ticked it, the space bar unticked it";
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("1"));
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(NoteBatchWindowTest, AnAccountPickedFromTheOpenListByKeyboardEditsTheHeader)
{
    ws.addDocument("202405010001", "2024/05/01");
    open();
    // The account dataset stays closed until the list first drops down.
    EXPECT_FALSE(bankAccountData(*form).active()) << "the account list loads at the first drop-down";
    focusOffTheDate();
    nb::ui::LookupCombo* combo = c().wwDBLookupCombo1;
    combo->setFocus();
    // F4 opens the list. Down then Return picks the second of its two accounts, B2, which puts the
    // header into Edit and fills the account's other fields.
    QTest::keyClick(combo, Qt::Key_F4);
    QTRY_VERIFY(combo->view()->isVisible());
    ASSERT_EQ(combo->count(), 2);
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(header("ACNT_ID"), "B2");
    EXPECT_EQ(masterData(*form).state(), DataSetState::Edit);
    EXPECT_EQ(c().DBEdit3->text(), QStringLiteral("002-2"));
    EXPECT_EQ(c().DBEdit5->text(), QStringLiteral("第一銀行"));
    EXPECT_EQ(combo->shownText(), QStringLiteral("B2"));
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(NoteBatchWindowTest, PickingTheChosenAccountAgainRebuildsTheLinesForTheNewDate)
{
    ws.addNote("N0429", "B1", "2024/04/29", 100);
    ws.addNote("N0501", "B1", "2024/05/01", 300);
    open();
    focusOffTheDate();
    // F5 starts a new document, so picking B1 lists that account's notes due by the header date.
    QTest::keyClick(window.get(), Qt::Key_F5);
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    ASSERT_EQ(lineIds(), (std::vector<std::string>{"N0429", "N0501"}));
    clickCell(0, "CHECKED");
    ASSERT_EQ(c().DBEdit6->text(), QStringLiteral("1"));

    typeDate(QStringLiteral("20240430"));
    QTest::keyClick(c().MaskEdit1, Qt::Key_Tab);
    ASSERT_EQ(header("BILL_DATE"), "2024/04/30");
    // Picking the same account again after an earlier date rebuilds the lines. The later note
    // drops out, the tick is lost, and the count falls to 0.
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B1"));
    EXPECT_EQ(lineIds(), std::vector<std::string>{"N0429"}) << "the note due on 05/01 is gone";
    EXPECT_EQ(line("CHECKED"), "F");
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("0"));
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

struct ClosedListCase {
    const char* name;
    const char* combo;
    bool emptyDocumentList;
    // act is applied to the closed combo and must leave every field as it was.
    std::function<void(nb::ui::LookupCombo*)> act;
};

void PrintTo(const ClosedListCase& c, std::ostream* os) { *os << c.name; }

void wheelOver(nb::ui::LookupCombo* combo)
{
    // Sends three wheel notches straight to the closed combo, two of -120 and one of +120, so the
    // shown item would move if the combo let it.
    const QPointF at = QPointF(combo->rect().center());
    for (const int notch : {-120, -120, 120}) {
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    }
}

void keysOn(nb::ui::LookupCombo* combo)
{
    combo->setFocus();
    // Navigation keys, Alt+Up and typed letters that could select an item are all aimed at the
    // closed combo.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Up, Qt::Key_PageDown})
        QTest::keyClick(combo, key);
    QTest::keyClick(combo, Qt::Key_Up, Qt::AltModifier);
    QTest::keyClicks(combo, QStringLiteral("bd"));
}

class ClosedListTest : public NoteBatchWindowTest, public ::testing::WithParamInterface<ClosedListCase> {};

TEST_P(ClosedListTest, WritesNothing)
{
    ws.sql("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D01', '財務部')");
    ws.sql("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D02', '業務部')");
    if (!GetParam().emptyDocumentList)
        ws.addDocument("202405010001", "2024/05/01", {{"CK1", "T", 1000}});
    open();
    focusOffTheDate();
    auto* combo = window->findChild<nb::ui::LookupCombo*>(QString::fromLatin1(GetParam().combo));
    // Opening and closing the list once loads its items, so the combo has at least two entries the
    // act could move to.
    combo->showPopup(); // both lists loaded
    combo->hidePopup();
    ASSERT_GE(combo->count(), 2);

    GetParam().act(combo);
    // Lets queued handlers run before the checks, so a change they would make is not missed.
    QCoreApplication::processEvents();
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    // The case without documents checks that the department combo writes nothing when there is no
    // record at all.
    EXPECT_EQ(masterData(*form).recordCount(), GetParam().emptyDocumentList ? 0u : 1u);
    if (!GetParam().emptyDocumentList) {
        EXPECT_EQ(header("ACNT_ID"), "B1");
        EXPECT_EQ(header("DEP_NO"), "D01");
        EXPECT_EQ(lineIds(), std::vector<std::string>{"CK1"});
        EXPECT_EQ(line("CHECKED"), "T");
    }
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ClosedListTest,
    ::testing::Values(ClosedListCase{"WheelOverTheAccount", "wwDBLookupCombo1", false, wheelOver},
                      ClosedListCase{"KeysOnTheAccount", "wwDBLookupCombo1", false, keysOn},
                      ClosedListCase{"WheelOverTheDepartment", "wwDBLookupCombo3", false, wheelOver},
                      ClosedListCase{"KeysOnTheDepartment", "wwDBLookupCombo3", false, keysOn},
                      ClosedListCase{"WheelOverTheDepartmentWithoutDocuments", "wwDBLookupCombo3", true, wheelOver}),
    [](const ::testing::TestParamInfo<ClosedListCase>& info) { return std::string(info.param.name); });

TEST_F(NoteBatchWindowTest, WithoutTheEditRightTypingAndChoosingChangeNothing)
{
    ws.addDocument("202405010001", "2024/05/01");
    // Clears only the third of the seven right flags. After that, typing in the memo and picking
    // an account each give one message and change nothing.
    ws.writeRights({1, 1, 0, 1, 1, 1, 1});
    open();
    focusOffTheDate();
    QTest::mouseClick(c().DBMemo1->viewport(), Qt::LeftButton);
    QTest::keyClicks(c().DBMemo1, QStringLiteral("x"));
    pickByPointer(c().wwDBLookupCombo1, QStringLiteral("B2"));
    EXPECT_EQ(ui.log, (std::vector<std::string>{"message: 權限不足...!", "message: 權限不足...!"}));
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
    EXPECT_EQ(c().DBMemo1->toPlainText(), QString());
    EXPECT_EQ(c().wwDBLookupCombo1->shownText(), QStringLiteral("B1"));
}

TEST_F(NoteBatchWindowTest, ADateTypedWhileEditingReachesTheHeaderWhenTheFieldIsLeft)
{
    ws.addDocument("202405010001", "2024/05/01");
    open();
    c().MaskEdit1->setFocus();
    QTest::keyClick(c().MaskEdit1, Qt::Key_Tab);
    // QTRY waits because the warning and the return of focus to the date may arrive after the key
    // event.
    QTRY_VERIFY(logged("warning: 請先進入修改狀態..!"));
    QTRY_COMPARE(QApplication::focusWidget(), c().MaskEdit1);

    ui.log.clear();
    // F7 pressed on the date field itself enters edit state, and Return then writes the typed date
    // and moves on to the account list.
    QTest::keyClick(c().MaskEdit1, Qt::Key_F7);
    ASSERT_EQ(masterData(*form).state(), DataSetState::Edit) << "F7 works from a control";
    c().MaskEdit1->selectAll();
    QTest::keyClicks(c().MaskEdit1, QStringLiteral("20240502"));
    QTest::keyClick(c().MaskEdit1, Qt::Key_Return);
    QTRY_COMPARE(header("BILL_DATE"), std::string("2024/05/02"));
    EXPECT_EQ(QApplication::focusWidget(), c().wwDBLookupCombo1);
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(NoteBatchWindowTest, ADateTypedBeforeClickingTheAccountListIsTheDateOfCandidatesAndDocument)
{
    ws.addNote("N0429", "B1", "2024/04/29", 100);
    ws.addNote("N0430", "B1", "2024/04/30", 200);
    ws.addNote("N0501", "B1", "2024/05/01", 300);
    open();
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_EQ(header("BILL_DATE"), "2024/05/01");
    typeDate(QStringLiteral("20240430"));

    // The date was typed but never left. Opening the list must write it to the header first, so
    // the candidate lines use that date and leave out the later note.
    openByPointer(c().wwDBLookupCombo1);
    EXPECT_EQ(header("BILL_DATE"), "2024/04/30") << "leaving the date for the list wrote it before the list acts";
    clickListRow(c().wwDBLookupCombo1, rowOf(c().wwDBLookupCombo1, QStringLiteral("B1")));
    EXPECT_EQ(header("ACNT_ID"), "B1");
    EXPECT_EQ(lineIds(), (std::vector<std::string>{"N0429", "N0430"}));

    clickCell(0, "CHECKED");
    QTest::keyClick(window.get(), Qt::Key_F8);
    // The saved document takes the typed date, and its number follows that date.
    EXPECT_EQ(ws.scalar("select MASTERBILLID || ' ' || BILL_DATE from NOTEBATCH_MASTER"), "202404300001 2024/04/30");
    EXPECT_EQ(c().MaskEdit1->displayText(), QStringLiteral("2024/04/30"));
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(NoteBatchWindowTest, ARefusedDateKeepsTheClickThatLeftItFromActing)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1}});
    open();
    window->toolButton("dbSBtnEdit")->click();
    const std::pair<QWidget*, QPoint> clicks[] = {
        {c().wwDBLookupCombo1, c().wwDBLookupCombo1->rect().center()},
        {c().wwDBLookupCombo3, c().wwDBLookupCombo3->rect().center()},
        {c().bsSkinDBGrid1->viewport(), c().bsSkinDBGrid1->visualRect(cell(0, "CHECKED")).center()},
        {c().DBMemo1->viewport(), QPoint(5, 5)},
    };
    for (const auto& [target, at] : clicks) {
        SCOPED_TRACE(target->objectName().toStdString());
        ui.log.clear();
        // Month 13 is refused, so each click must produce one warning, hand focus back to the
        // date, and neither open a list nor tick the mark.
        typeDate(QStringLiteral("20241301"));
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.log, (std::vector<std::string>{"warning: 日期格式錯誤..!", "focus: MaskEdit1"}))
            << "the exit ran once";
        EXPECT_EQ(QApplication::focusWidget(), c().MaskEdit1);
        EXPECT_FALSE(c().wwDBLookupCombo1->view()->isVisible());
        EXPECT_FALSE(c().wwDBLookupCombo3->view()->isVisible());
    }
    EXPECT_EQ(line("CHECKED"), "F") << "the click on the mark did not tick it";
    EXPECT_EQ(header("BILL_DATE"), "2024/05/01");
}

TEST_F(NoteBatchWindowTest, AClickOnTheListWhileBrowsingAsksForEditAndKeepsTheListShut)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1}});
    open();
    c().MaskEdit1->setFocus();
    // The click comes while browsing, so it gives one warning, returns focus to the date and
    // leaves the list closed.
    QTest::mouseClick(c().wwDBLookupCombo1, Qt::LeftButton, {}, c().wwDBLookupCombo1->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.log, (std::vector<std::string>{"warning: 請先進入修改狀態..!", "focus: MaskEdit1"}));
    EXPECT_EQ(QApplication::focusWidget(), c().MaskEdit1);
    EXPECT_FALSE(c().wwDBLookupCombo1->view()->isVisible());
    EXPECT_EQ(masterData(*form).state(), DataSetState::Browse);
}

TEST_F(NoteBatchWindowTest, TheSearchMenuAndTheDateButtonReachTheirDialogs)
{
    ws.addDocument("202405010001", "2024/05/01");
    open();
    EXPECT_EQ(c().bsSkinMenuSpeedButton2->menu(), c().bsSkinPopupMenu3);
    // N8 and N9 from the search menu each log one search.
    c().N8->trigger();
    c().N9->trigger();
    EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "search"), 2);

    c().SpeedButton3->click();
    EXPECT_FALSE(logged("date picker")) << "the picker does not open while the document is browsed";
    window->toolButton("dbSBtnEdit")->click();
    // The scripted UI answers the date picker with this date. The picker only opens in edit state,
    // and its answer reaches both the header and the field.
    ui.datePick = std::chrono::year{2024} / 5 / 3;
    c().SpeedButton3->click();
    EXPECT_TRUE(logged("date picker"));
    EXPECT_EQ(header("BILL_DATE"), "2024/05/03");
    EXPECT_EQ(c().MaskEdit1->displayText(), QStringLiteral("2024/05/03"));
}

} // namespace
