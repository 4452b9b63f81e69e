#pragma once

#include "common/scripted_ui.h"
#include "notebatch/note_batch_form.h"
#include "notebatch/workstation.h"
#include "ui/check_mark_images.h"
#include "ui/dataset_grid.h"
#include "ui/lookup_combo.h"
#include "ui/note_batch_window.h"
#include "ui/qt_user_interface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace nb::test {

// The cashing window on a workstation with the bank accounts B1 and B2,
// driven through its widgets; boxes are answered by the scripted interface.
class CashingWindowTest : public ::testing::Test {
protected:
    CashingWindowTest() = default;
    // With the database in a folder of the test's choosing.
    explicit CashingWindowTest(const std::string& databaseFolder) : ws(databaseFolder) {}

    void SetUp() override
    {
        ws.addBankAccount("B1", "001-1", "台灣銀行", "1102");
        ws.addBankAccount("B2", "002-2", "第一銀行", "1103");
    }

    void open()
    {
        form = std::make_unique<NoteBatchForm>(NoteBatchEnvironment{
            ui, ws.user, ws.dir(), ws.clock, DateSettings{}, [](const std::string&) {},
            [this](const std::string& program, const std::vector<std::string>& args) {
                programsStarted.push_back(program);
                programsStarted.insert(programsStarted.end(), args.begin(), args.end());
                return programsStart;
            },
            &search});
        form->FormCreate();
        window = std::make_unique<nb::ui::NoteBatchWindow>(*form, images);
        ui.attachWindow(window.get());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        form->FormShow();
    }

    const nb::ui::NoteBatchControls& c() const { return window->controls(); }
    std::string header(const char* field) const { return masterData(*form).fieldByName(field).asString(); }
    std::string line(const char* field) const { return lineData(*form).fieldByName(field).asString(); }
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
    std::vector<std::string> lineIds() const
    {
        std::vector<std::string> ids;
        const auto& model = c().bsSkinDBGrid1->gridModel();
        for (int row = 0; row < model.rowCount(); ++row)
            ids.push_back(cell(row, "CHK_ID").data().toString().toStdString());
        return ids;
    }
    void typeDate(const QString& digits)
    {
        c().MaskEdit1->setFocus();
        c().MaskEdit1->selectAll();
        QTest::keyClicks(c().MaskEdit1, digits);
    }
    // A click on a closed list opens it; the click's own release, coming
    // that soon, picks nothing.
    static void openByPointer(nb::ui::LookupCombo* combo)
    {
        QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
        QTRY_VERIFY(combo->view()->isVisible());
    }
    static void clickListRow(nb::ui::LookupCombo* combo, int row)
    {
        QAbstractItemView* list = combo->view();
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        QTRY_VERIFY(!list->isVisible());
    }
    static int rowOf(nb::ui::LookupCombo* combo, const QString& value)
    {
        const QModelIndexList hits = combo->model()->match(combo->model()->index(0, 0), Qt::DisplayRole, value, 1,
                                                            Qt::MatchExactly);
        return hits.isEmpty() ? -1 : hits.first().row();
    }
    static void pickByPointer(nb::ui::LookupCombo* combo, const QString& value)
    {
        openByPointer(combo);
        const int row = rowOf(combo, value);
        ASSERT_GE(row, 0) << value.toStdString();
        clickListRow(combo, row);
    }
    // The window opens with the focus in the date field, which while a
    // document is browsed does not let it go; these tests start elsewhere.
    void focusOffTheDate() { c().MaskEdit1->clearFocus(); }

    Workstation ws;
    ScriptedWindowUi ui;
    // The program the window started, then its arguments; nothing is run.
    std::vector<std::string> programsStarted;
    // Whether those programs start; false as for a missing program.
    bool programsStart = true;
    SearchState search;
    nb::ui::CheckMarkImages images;
    std::unique_ptr<NoteBatchForm> form;
    std::unique_ptr<nb::ui::NoteBatchWindow> window;
};

} // namespace nb::test
