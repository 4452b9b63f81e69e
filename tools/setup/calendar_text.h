#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace nb::setup {

using Day = std::chrono::sys_days;

Day today();
// "YYYY/MM/DD", the form in which documents and notes hold their dates.
std::string dateText(Day day);
// The cashing date's "YYYYMMDD" followed by its sequence number with at least
// four digits.
std::string documentNumber(Day day, std::int64_t sequence);
// Time of entry "hh:nn:ss zz": milliseconds with at least two digits.
std::string entryTimeText(int hour, int minute, int second, int millisecond);

} // namespace nb::setup
