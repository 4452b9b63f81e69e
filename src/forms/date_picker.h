#pragma once

#include "platform/date_settings.h"

#include <chrono>
#include <string>
#include <string_view>

namespace nb {

class UserInterface;

// The date picker dialog's logic: a month calendar that opens on its stored
// date and returns the day the user double-clicks.
class DatePicker {
public:
    static constexpr std::chrono::year_month_day StoredDate{std::chrono::year{2005}, std::chrono::month{2},
                                                            std::chrono::day{26}};

    explicit DatePicker(DateSettings settings = {}) : settings_(settings) {}

    // Shows the dialog modally through the user interface; true when a date
    // was picked.
    bool Execute(UserInterface& ui);

    // Calendar events, as the widget reports them.
    void FormShow() { DatePicked = false; }
    void selectDate(std::chrono::year_month_day date) { date_ = date; }
    // A double-click accepts whatever day the calendar holds.
    void calendarDoubleClick() { DatePicked = true; }

    std::chrono::year_month_day date() const { return date_; }
    // The calendar's date in a pattern such as "YYYY/MM/DD".
    std::string GetDateText(std::string_view pattern) const;

    bool DatePicked = false;

private:
    DateSettings settings_;
    std::chrono::year_month_day date_ = StoredDate;
};

} // namespace nb
