/*
 * Shows a month calendar that works on a `DatePicker`. The calendar opens on the picker's date,
 * and every selection change is passed straight to `selectDate`. A left double-click on any
 * filtered part passes the selected date once more, calls `calendarDoubleClick`, and accepts the
 * dialog. `showEvent` calls the picker's `FormShow` before Qt's own show handling.
 */
#include "ui/date_picker_dialog.h"

#include "forms/date_picker.h"
#include "ui/window_font.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <chrono>

namespace nb::ui {

namespace {

// Converts field by field; `chrono`'s month and day go through `unsigned`, as their constructors
// and conversions require.
QDate toQDate(std::chrono::year_month_day date)
{
    return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())));
}

std::chrono::year_month_day fromQDate(QDate date)
{
    return std::chrono::year_month_day{std::chrono::year{date.year()},
                                       std::chrono::month{static_cast<unsigned>(date.month())},
                                       std::chrono::day{static_cast<unsigned>(date.day())}};
}

} // namespace

DatePickerDialog::DatePickerDialog(DatePicker& picker, QWidget* parent)
    : QDialog(parent), picker_(picker), calendar_(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("FormGetDate"));
    setWindowTitle(QStringLiteral("日期選擇"));
    setFont(windowFont());
    calendar_->setObjectName(QStringLiteral("bsSkinMonthCalendar1"));
    calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan));
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setSelectedDate(toQDate(picker_.date()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    resize(311, 170);
    move(341, 242);

    // Keyboard moves and single clicks update the picker at once but leave the dialog open.
    connect(calendar_, &QCalendarWidget::selectionChanged, this,
            [this] { picker_.selectDate(fromQDate(calendar_->selectedDate())); });
    // Only a double-click picks (Enter does not), and anywhere on the
    // calendar: on the days, the weekday titles, the margins and the bar of
    // month and year, though not on that bar's own buttons.
    calendar_->installEventFilter(this);
    // The navigation bar and the day view are found through Qt's internal object name and type. If
    // either is absent, `findChild` returns null and that area is simply not filtered.
    if (auto* bar = calendar_->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
        bar->installEventFilter(this);
    // Clicks on the days reach the item view's viewport, not the calendar, so the filter goes
    // there.
    if (auto* days = calendar_->findChild<QAbstractItemView*>())
        days->viewport()->installEventFilter(this);
}

bool DatePickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The first click of the double-click has already selected its day.
        picker_.selectDate(fromQDate(calendar_->selectedDate()));
        picker_.calendarDoubleClick();
        accept();
        // Consumes the double-click so the calendar does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DatePickerDialog::showEvent(QShowEvent* event)
{
    picker_.FormShow();
    QDialog::showEvent(event);
}

} // namespace nb::ui
