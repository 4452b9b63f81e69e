/*
 * Runs the date picker dialog modally and checks what it hands back for each scripted action.
 * Before Execute starts the dialog, the test installs a whenModal watcher. Once the dialog is up,
 * the watcher records whether it opened as expected and runs the case's action. It then notes
 * whether that action hid the dialog, and closes the dialog if it did not so that Execute can
 * return. Each PickCase gives the action and the expected Execute result, visibility and final
 * date.
 */
#include "ui/date_picker_dialog.h"

#include "common/scripted_ui.h"
#include "forms/date_picker.h"
#include "modal_driver.h"
#include "ui/qt_user_interface.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace nb;
using nb::ui::DatePickerDialog;

namespace {

using namespace std::chrono;

// The calendar's day cells.
QAbstractItemView* days(DatePickerDialog& dialog) { return dialog.calendar()->findChild<QAbstractItemView*>(); }

// Scans the day view's model row by row for the cell reading "15", then clicks and double-clicks
// its centre.
void doubleClickThe15th(DatePickerDialog& dialog)
{
    QAbstractItemView* view = days(dialog);
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == QStringLiteral("15")) {
                // The first click of a double-click selects the day, as a
                // pointer delivers it.
                const QPoint centre = view->visualRect(model->index(row, column)).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
                return;
            }
    // The failure is non-fatal, so the dialog is closed here to end its modal run.
    ADD_FAILURE() << "no 15th on the calendar";
    dialog.close();
}

// The centre of the calendar cell showing `text` (a day, or a weekday title).
QPoint cellShowing(DatePickerDialog& dialog, const QString& text)
{
    // Searches the same model as doubleClickThe15th. That model holds the weekday title row as
    // well as the days, so a title can be found too.
    QAbstractItemView* view = days(dialog);
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == text)
                return view->visualRect(model->index(row, column)).center();
    // Records a non-fatal failure and returns the point (0,0).
    ADD_FAILURE() << "no " << text.toStdString() << " on the calendar";
    return {};
}

// closes is whether the action alone hid the dialog, picked is what Execute must return, and date
// is what picker.date() must hold afterwards.
struct PickCase {
    const char* name;
    std::function<void(DatePickerDialog&)> act;
    bool closes;
    bool picked;
    year_month_day date;
};

// GoogleTest prints a parameter through this overload, so failures show the case name.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class DatePickerDialogTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(DatePickerDialogTest, ReturnsTheDayAcceptedOnTheCalendar)
{
    test::ScriptedWindowUi ui;
    ui.realDialogs = true;
    DatePicker picker;
    // Starting from true means a false result can only come from this Execute.
    picker.DatePicked = true; // an earlier pick must not count
    // These are set inside the watcher, which runs within the dialog's modal loop, and are checked
    // once Execute has returned.
    bool opening = false;
    bool closedByAct = false;
    test::whenModal<DatePickerDialog>(nullptr, [&](DatePickerDialog& dialog) {
        QCalendarWidget* calendar = dialog.calendar();
        opening = dialog.windowTitle() == QStringLiteral("日期選擇") && calendar->firstDayOfWeek() == Qt::Sunday
               && calendar->selectedDate() == QDate(2005, 2, 26);
        GetParam().act(dialog);
        // Taken before the test's own close below, so it reflects the action only.
        closedByAct = !dialog.isVisible();
        if (!closedByAct)
            dialog.close();
    });
    EXPECT_EQ(picker.Execute(ui), GetParam().picked);
    EXPECT_TRUE(opening) << "opens on 2005-02-26, Sunday first";
    EXPECT_EQ(closedByAct, GetParam().closes);
    EXPECT_EQ(picker.date(), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(
    Picks, DatePickerDialogTest,
    ::testing::Values(PickCase{"DoubleClickOnADay", doubleClickThe15th, true, true, year{2005} / 2 / 15},
                      PickCase{"DoubleClickOnTheWeekdayTitles",
                               [](DatePickerDialog& d) {
                                   // Wednesday's short name in the calendar's locale finds a title
                                   // cell. The case expects a double-click there to close the
                                   // dialog with a pick, while the date stays on the 26th.
                                   const QPoint title = cellShowing(d, d.calendar()->locale().dayName(
                                                                           Qt::Wednesday, QLocale::ShortFormat));
                                   QTest::mouseClick(days(d)->viewport(), Qt::LeftButton, {}, title);
                                   QTest::mouseDClick(days(d)->viewport(), Qt::LeftButton, {}, title);
                               },
                               true, true, year{2005} / 2 / 26},
                      PickCase{"EnterOnTheNextDay",
                               [](DatePickerDialog& d) {
                                   // Right moves the selection from the 26th to the 27th. The case
                                   // expects Return to leave the dialog open and Execute to return
                                   // false, yet date() to follow the selection to the 27th.
                                   QTest::keyClick(days(d), Qt::Key_Right);
                                   QTest::keyClick(days(d), Qt::Key_Return);
                               },
                               false, false, year{2005} / 2 / 27},
                      PickCase{"CloseBox", [](DatePickerDialog& d) { d.close(); }, true, false, year{2005} / 2 / 26}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

} // namespace
