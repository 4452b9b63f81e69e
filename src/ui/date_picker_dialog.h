#pragma once

#include <QDialog>

class QCalendarWidget;

namespace nb {
class DatePicker;
}

namespace nb::ui {

// The date picker "日期選擇": a month calendar, Sunday first, opening on the
// picker's date. A double-click on the calendar picks the day it holds and
// closes the dialog.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DatePickerDialog(DatePicker& picker, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return calendar_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DatePicker& picker_;
    QCalendarWidget* calendar_;
};

} // namespace nb::ui
