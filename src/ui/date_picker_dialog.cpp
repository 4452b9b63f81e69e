#include "ui/date_picker_dialog.h"

#include "forms/date_picker.h"
#include "ui/window_font.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

#include <chrono>

namespace nb::ui {

namespace {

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

    connect(calendar_, &QCalendarWidget::selectionChanged, this,
            [this] { picker_.selectDate(fromQDate(calendar_->selectedDate())); });
    // activated comes with a double-click on a day (and with Enter).
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate date) {
        picker_.selectDate(fromQDate(date));
        picker_.calendarDoubleClick();
        accept();
    });
}

void DatePickerDialog::showEvent(QShowEvent* event)
{
    picker_.FormShow();
    QDialog::showEvent(event);
}

} // namespace nb::ui
