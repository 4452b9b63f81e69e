/*
 * Turns chrono days into the text forms the tables hold, and reads today's local date.
 */
#include "setup/calendar_text.h"

#include <cstdio>
#include <ctime>

namespace nb::setup {

Day today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r gives the local calendar date without shared static state.
    localtime_r(&now, &local);
    return Day(std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday);
}

std::string dateText(Day day)
{
    const std::chrono::year_month_day ymd(day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

std::string documentNumber(Day day, std::int64_t sequence)
{
    const std::chrono::year_month_day ymd(day);
    char buf[40];
    // Worked example: 2010/01/04 with sequence 2 gives "201001040002"; a sequence above 9999
    // simply widens the number.
    std::snprintf(buf, sizeof buf, "%04d%02u%02u%04lld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long long>(sequence));
    return buf;
}

std::string entryTimeText(int hour, int minute, int second, int millisecond)
{
    char buf[24];
    // Worked example: (12, 1, 15, 613) gives "12:01:15 613", and 5 ms gives "05".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %02d", hour, minute, second, millisecond);
    return buf;
}

} // namespace nb::setup
