#include "ui/note_batch_window.h"

#include "notebatch/note_batch_form.h"
#include "notebatch/workstation.h"
#include "ui/bound_controls.h"
#include "ui/check_mark_images.h"
#include "ui/dataset_grid.h"
#include "ui/lookup_combo.h"
#include "ui/scripted_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace nb;
using nb::test::StoredLine;
using nb::test::Workstation;

namespace {

class NoteBatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ws.addBankAccount("B1", "001-1", "台灣銀行", "1102");
        ws.addBankAccount("B2", "002-2", "第一銀行", "1103");
    }

    void open()
    {
        form = std::make_unique<NoteBatchForm>(NoteBatchEnvironment{
            ui, ws.user, ws.dir(), ws.clock, DateSettings{}, [](const std::string&) {},
            [](const std::string&, const std::vector<std::string>&) { return true; }, &search});
        form->FormCreate();
        window = std::make_unique<nb::ui::NoteBatchWindow>(*form, images);
        ui.attachWindow(window.get());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        form->FormShow();
    }

    const nb::ui::NoteBatchControls& c() const { return window->controls(); }
    std::string header(const char* field) const { return form->CDS_NoteBatchMaster.fieldByName(field).asString(); }
    std::string line(const char* field) const { return form->CDS_NoteBatchSub.fieldByName(field).asString(); }
    QModelIndex cell(int row, const char* field) const
    {
        const auto& model = c().bsSkinDBGrid1->gridModel();
        return model.index(row, model.columnOf(field));
    }
    void clickCell(int row, const char* field)
    {
        QTest::mouseClick(c().bsSkinDBGrid1->viewport(), Qt::LeftButton, {},
                          c().bsSkinDBGrid1->visualRect(cell(row, field)).center());
    }
    bool logged(const std::string& entry) const
    {
        return std::find(ui.log.begin(), ui.log.end(), entry) != ui.log.end();
    }

    Workstation ws;
    test::ScriptedWindowUi ui;
    SearchState search;
    nb::ui::CheckMarkImages images;
    std::unique_ptr<NoteBatchForm> form;
    std::unique_ptr<nb::ui::NoteBatchWindow> window;
};

TEST_F(NoteBatchWindowTest, ShowsTheCurrentDocumentAndFollowsTheToolbar)
{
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
    EXPECT_EQ(c().bsSkinDBGrid1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("客戶名稱"));

    window->toolButton("dbSBtnNext")->click();
    EXPECT_EQ(c().DBEdit1->text(), QStringLiteral("202405020001"));
    EXPECT_EQ(c().MaskEdit1->displayText(), QStringLiteral("2024/05/02"));
    EXPECT_EQ(c().bsSkinDBGrid1->model()->rowCount(), 1);
    EXPECT_TRUE(window->toolButton("dbSBtnFirst")->isEnabled());
    EXPECT_TRUE(window->toolButton("dbSBtnPrior")->isEnabled());
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

struct FocusKeyCase {
    const char* name;
    const char* from;
    Qt::Key key;
    const char* to;
};

void PrintTo(const FocusKeyCase& c, std::ostream* os) { *os << c.name; }

class FocusKeyTest : public NoteBatchWindowTest, public ::testing::WithParamInterface<FocusKeyCase> {};

TEST_P(FocusKeyTest, EnterAndEscapeMoveBetweenTabStops)
{
    ws.addDocument("202405010001", "2024/05/01");
    open();
    auto* from = window->findChild<QWidget*>(QString::fromLatin1(GetParam().from));
    from->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), from);
    QTest::keyClick(from, GetParam().key);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(GetParam().to));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FocusKeyTest,
    ::testing::Values(FocusKeyCase{"EnterOnTheNumberSkipsTheReadOnlyEdits", "DBEdit1", Qt::Key_Return, "wwDBLookupCombo1"},
                      FocusKeyCase{"EscapeOnTheAccountGoesBackToTheDate", "wwDBLookupCombo1", Qt::Key_Escape, "MaskEdit1"},
                      FocusKeyCase{"EnterOnTheBankNameReachesTheDepartment", "DBEdit5", Qt::Key_Enter, "wwDBLookupCombo3"}),
    [](const ::testing::TestParamInfo<FocusKeyCase>& info) { return std::string(info.param.name); });

TEST_F(NoteBatchWindowTest, TabVisitsTheTabStopsInOrder)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1}});
    open();
    window->toolButton("dbSBtnEdit")->click(); // so that leaving the date asks nothing
    c().MaskEdit1->setFocus();
    std::vector<std::string> visited;
    for (int i = 0; i < 10; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        visited.push_back(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"MaskEdit1", "wwDBLookupCombo1", "wwDBLookupCombo3", "Edit1",
                                                 "bsSkinDBGrid1", "DBMemo1", "ED_SourceID", "ED_SourceMark",
                                                 "CheckBox1", "MaskEdit1"}));
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(NoteBatchWindowTest, EnterInTheGridGoesToTheMarkOfTheNextLine)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1}, {"CK2", "F", 2}, {"CK3", "F", 3}});
    open();
    clickCell(1, "CHK_ID");
    ASSERT_EQ(line("CHK_ID"), "CK2");
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_Return);
    EXPECT_EQ(c().bsSkinDBGrid1->currentIndex(), cell(2, "CHECKED"));
    EXPECT_EQ(line("CHK_ID"), "CK3");
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_Return);
    EXPECT_EQ(c().bsSkinDBGrid1->currentIndex(), cell(2, "CHECKED"));
    EXPECT_EQ(line("CHECKED"), "F") << "Enter does not toggle the mark";
}

TEST_F(NoteBatchWindowTest, AClickOrTheSpaceBarOnTheMarkTogglesItAndTheTotals)
{
    ws.addDocument("202405010001", "2024/05/01", {{"CK1", "F", 1000}, {"CK2", "F", 500}});
    open();
    clickCell(1, "CHK_ID");
    EXPECT_EQ(line("CHECKED"), "F") << "a click elsewhere only moves";
    EXPECT_EQ(form->CDS_NoteBatchMaster.state(), DataSetState::Browse);

    clickCell(0, "CHECKED");
    EXPECT_EQ(line("CHK_ID"), "CK1");
    EXPECT_EQ(line("CHECKED"), "T");
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("1"));
    EXPECT_EQ(c().DBEdit7->text(), QStringLiteral("1000"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel1Text"))->text(),
              QStringLiteral("資料編輯狀態..."));

    clickCell(1, "CHECKED");
    QTest::keyClick(c().bsSkinDBGrid1, Qt::Key_Space);
    EXPECT_EQ(line("CHECKED"), "F") << "the click ticked it, the space bar unticked it";
    EXPECT_EQ(c().DBEdit6->text(), QStringLiteral("1"));
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(NoteBatchWindowTest, ChoosingAnAccountEditsTheHeaderWithTheEditRight)
{
    ws.addDocument("202405010001", "2024/05/01");
    open();
    EXPECT_FALSE(form->CDS_BankAccount.active()) << "the account list loads at the first drop-down";
    c().wwDBLookupCombo1->showPopup();
    c().wwDBLookupCombo1->hidePopup();
    ASSERT_TRUE(form->CDS_BankAccount.active());
    ASSERT_EQ(c().wwDBLookupCombo1->count(), 2);

    c().wwDBLookupCombo1->choose(1);
    EXPECT_EQ(header("ACNT_ID"), "B2");
    EXPECT_EQ(form->CDS_NoteBatchMaster.state(), DataSetState::Edit);
    EXPECT_EQ(c().DBEdit3->text(), QStringLiteral("002-2"));
    EXPECT_EQ(c().DBEdit5->text(), QStringLiteral("第一銀行"));
    EXPECT_EQ(c().wwDBLookupCombo1->shownText(), QStringLiteral("B2"));
}

TEST_F(NoteBatchWindowTest, WithoutTheEditRightTypingAndChoosingChangeNothing)
{
    ws.addDocument("202405010001", "2024/05/01");
    ws.writeRights({1, 1, 0, 1, 1, 1, 1});
    open();
    c().DBMemo1->setFocus();
    QTest::keyClicks(c().DBMemo1, QStringLiteral("x"));
    c().wwDBLookupCombo1->showPopup();
    c().wwDBLookupCombo1->hidePopup();
    c().wwDBLookupCombo1->choose(1);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"message: 權限不足...!", "message: 權限不足...!"}));
    EXPECT_EQ(form->CDS_NoteBatchMaster.state(), DataSetState::Browse);
    EXPECT_EQ(c().DBMemo1->toPlainText(), QString());
    EXPECT_EQ(c().wwDBLookupCombo1->shownText(), QStringLiteral("B1"));
}

TEST_F(NoteBatchWindowTest, ADateTypedWhileEditingReachesTheHeaderWhenTheFieldIsLeft)
{
    ws.addDocument("202405010001", "2024/05/01");
    open();
    c().MaskEdit1->setFocus();
    QTest::keyClick(c().MaskEdit1, Qt::Key_Tab);
    QTRY_VERIFY(logged("warning: 請先進入修改狀態..!"));
    QTRY_COMPARE(QApplication::focusWidget(), c().MaskEdit1);

    ui.log.clear();
    QTest::keyClick(c().MaskEdit1, Qt::Key_F7);
    ASSERT_EQ(form->CDS_NoteBatchMaster.state(), DataSetState::Edit) << "F7 works from a control";
    c().MaskEdit1->selectAll();
    QTest::keyClicks(c().MaskEdit1, QStringLiteral("20240502"));
    QTest::keyClick(c().MaskEdit1, Qt::Key_Return);
    QTRY_COMPARE(header("BILL_DATE"), std::string("2024/05/02"));
    EXPECT_EQ(QApplication::focusWidget(), c().wwDBLookupCombo1);
    EXPECT_TRUE(ui.log.empty()) << ui.last();
}

TEST_F(NoteBatchWindowTest, TheSearchMenuAndTheDateButtonReachTheirDialogs)
{
    ws.addDocument("202405010001", "2024/05/01");
    open();
    EXPECT_EQ(c().bsSkinMenuSpeedButton2->menu(), c().bsSkinPopupMenu3);
    c().N8->trigger();
    c().N9->trigger();
    EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "search"), 2);

    c().SpeedButton3->click();
    EXPECT_FALSE(logged("date picker")) << "the picker does not open while the document is browsed";
    window->toolButton("dbSBtnEdit")->click();
    ui.datePick = std::chrono::year{2024} / 5 / 3;
    c().SpeedButton3->click();
    EXPECT_TRUE(logged("date picker"));
    EXPECT_EQ(header("BILL_DATE"), "2024/05/03");
    EXPECT_EQ(c().MaskEdit1->displayText(), QStringLiteral("2024/05/03"));
}

} // namespace
