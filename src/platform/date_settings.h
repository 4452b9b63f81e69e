#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nb {

class IniFile;

enum class DateOrder { YMD, MDY, DMY };

// How this workstation writes dates and times: the order of the numbers in
// a short date and the separators that "/" and ":" stand for in patterns.
struct DateSettings {
    DateOrder shortDateOrder = DateOrder::YMD;
    char dateSeparator = '/';
    char timeSeparator = ':';

    // Optional keys ShortDateOrder ("YMD", "MDY", "DMY", or a pattern such
    // as "yyyy/MM/dd" whose letters give the order), DateSeparator and
    // TimeSeparator (one punctuation character); a key that is missing or
    // does not read keeps its default.
    static DateSettings fromIni(const IniFile& ini, std::string_view section);
    // The workstation's settings: the [DateTime] section of Vantrel.ini in
    // the host folder, where the administrator sets them with the user.
    static DateSettings forWorkstation(const std::string& hostDir);
};

// A text that does not read as a date.
class DateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The year of the local clock's today, which fixes the century of a date
// typed with a two-digit year.
std::chrono::year currentYear();

// Three numbers split by the date separator, in the short date order;
// blanks around each number are allowed, as a masked edit leaves them.
// Month and day take one or two digits, the year one to four; a year of
// one or two digits lies in referenceYear's century. A first number of
// three or four digits can only be a year: such a text reads year, month,
// day whatever the order, as every date this module writes does. Impossible
// dates, empty text and anything else give no date.
std::optional<std::chrono::year_month_day> parseDate(std::string_view text, const DateSettings& settings,
                                                     std::chrono::year referenceYear = currentYear());

// As parseDate, raising DateError "'<text>' is not a valid date" instead.
std::chrono::year_month_day StrToDate(std::string_view text, const DateSettings& settings,
                                      std::chrono::year referenceYear = currentYear());

// Patterns are read without regard to case: "yyyy" four-digit year, "yy"
// two-digit year, "mm"/"m" month, "dd"/"d" day, with and without a leading
// zero; "/" is the date separator and any other character stands for itself.
// So "YYYY/MM/DD" gives "2024/05/07" and "YYYYMMDD" gives "20240507".
std::string formatDate(const std::chrono::year_month_day& date, std::string_view pattern,
                       const DateSettings& settings);

// "hh"/"h" hours (0-23), "nn"/"n" minutes, "ss"/"s" seconds, "z" to "zzz"
// milliseconds with at least that many digits; ":" is the time separator.
// So "hh:nn:ss zz" gives "09:05:03 07" at 7 ms and "09:05:03 123" at 123 ms.
std::string formatTime(std::chrono::milliseconds timeOfDay, std::string_view pattern,
                       const DateSettings& settings);

} // namespace nb
