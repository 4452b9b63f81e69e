/*
 * Parses and formats dates and times by the workstation's settings. DateSettings::fromIni takes
 * the short date order and the date and time separators from an INI section, keeping the defaults
 * for entries it cannot use. parseDate scans three numbers split by the date separator and maps
 * them to year, month and day by that order; StrToDate turns its failure into DateError.
 * formatDate and formatTime expand patterns one letter run at a time through expandPattern,
 * replacing '/' and ':' with the configured separators.
 */
#include "platform/date_settings.h"

#include "platform/ascii_names.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace nb {

namespace {

// The order in which 'y', 'm' and 'd' first appear, e.g. "MDY" or "dd/MM/yyyy".
std::optional<DateOrder> dateOrderFrom(std::string_view text)
{
    // Only first occurrences are kept, so "dd/MM/yyyy" gives "dmy" and "yyyy-mm-dd" gives "ymd";
    // text lacking any of the three letters gives no order.
    std::string letters;
    for (const char c : text) {
        const char l = lowerAscii(c);
        if ((l == 'y' || l == 'm' || l == 'd') && letters.find(l) == std::string::npos)
            letters += l;
    }
    if (letters == "ymd")
        return DateOrder::YMD;
    if (letters == "mdy")
        return DateOrder::MDY;
    if (letters == "dmy")
        return DateOrder::DMY;
    return std::nullopt;
}

// A separator must not be mistaken for a digit, a pattern letter or a blank.
char separatorFrom(const std::string& text, char fallback)
{
    // Only one punctuation character is taken; "", "--", "a" or a blank keep the fallback.
    if (text.size() != 1 || !std::ispunct(static_cast<unsigned char>(text[0])))
        return fallback;
    return text[0];
}

struct NumberScan {
    int value = 0;
    int digits = 0;
};

class DateScanner {
public:
    explicit DateScanner(std::string_view text) : m_text(text) {}

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
    }

    // Up to five digits are taken so that an over-long number is refused
    // rather than split.
    NumberScan number()
    {
        NumberScan scan;
        // With at most five digits the value stays below 100000, so it cannot overflow an int.
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9' && scan.digits < 5) {
            scan.value = scan.value * 10 + (m_text[m_pos] - '0');
            ++scan.digits;
            ++m_pos;
        }
        return scan;
    }

    bool take(char c)
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    bool atEnd() const { return m_pos == m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

std::string zeroPadded(long value, int minDigits)
{
    char buffer[24];
    // Pads with zeros to minDigits without cutting a longer value, e.g. zeroPadded(7, 2) gives
    // "07" and zeroPadded(2024, 2) gives "2024".
    std::snprintf(buffer, sizeof buffer, "%0*ld", minDigits, value);
    return buffer;
}

[[noreturn]] void throwBadPattern(std::string_view pattern)
{
    throw std::invalid_argument("Unsupported date/time pattern '" + std::string(pattern) + "'");
}

// Walks a pattern as runs of one letter (case ignored); `field` turns a run
// into text or refuses it, and every other character goes through `other`.
template <typename Field, typename Other>
std::string expandPattern(std::string_view pattern, Field field, Other other)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char letter = lowerAscii(pattern[i]);
        std::size_t run = 1;
        // Letters are compared without case, so "Mm" is one run of 2.
        while (i + run < pattern.size() && lowerAscii(pattern[i + run]) == letter)
            ++run;
        // A run the field declines goes out one character at a time through `other`, so "//" gives
        // two separators.
        if (auto text = field(letter, static_cast<int>(run))) {
            out += *text;
            i += run;
        } else {
            out += other(pattern[i]);
            ++i;
        }
    }
    return out;
}

} // namespace

DateSettings DateSettings::fromIni(const IniFile& ini, std::string_view section)
{
    DateSettings settings;
    // An order that cannot be read leaves the default order.
    if (const auto order = dateOrderFrom(ini.readString(section, "ShortDateOrder")))
        settings.shortDateOrder = *order;
    settings.dateSeparator = separatorFrom(ini.readString(section, "DateSeparator"), settings.dateSeparator);
    settings.timeSeparator = separatorFrom(ini.readString(section, "TimeSeparator"), settings.timeSeparator);
    return settings;
}

DateSettings DateSettings::forWorkstation(const std::string& hostDir)
{
    return fromIni(IniFile(hostDir + "Vantrel.ini"), "DateTime");
}

std::chrono::year currentYear()
{
    return SystemClock().today().year();
}

std::optional<std::chrono::year_month_day> parseDate(std::string_view text, const DateSettings& settings,
                                                     std::chrono::year referenceYear)
{
    DateScanner scanner(text);
    std::array<NumberScan, 3> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        scanner.skipBlanks();
        parts[i] = scanner.number();
        // A part with no digits fails the whole date, as in "2024//05".
        if (parts[i].digits == 0)
            return std::nullopt;
        scanner.skipBlanks();
        // Blanks may surround the separator, so "2024 / 5 / 1" parses when the separator is '/'.
        if (i + 1 < parts.size() && !scanner.take(settings.dateSeparator))
            return std::nullopt;
    }
    if (!scanner.atEnd())
        return std::nullopt;

    const auto [y, m, d] = [&] {
        // A first part of three or more digits is taken as the year whatever the order, so
        // "2024/05/01" reads year-month-day even under MDY.
        if (parts[0].digits > 2)
            return parts;
        switch (settings.shortDateOrder) {
        case DateOrder::MDY:
            return std::array{parts[2], parts[0], parts[1]};
        case DateOrder::DMY:
            return std::array{parts[2], parts[1], parts[0]};
        case DateOrder::YMD:
            break;
        }
        return parts;
    }();
    // Example under MDY: "5/1/24" gives y = 24 (2 digits), m = 5, d = 1, all within these limits.
    if (y.digits > 4 || m.digits > 2 || d.digits > 2)
        return std::nullopt;

    int fullYear = y.value;
    // A one- or two-digit year takes the reference year's century: with 2024, "24" becomes 2024
    // and "99" becomes 2099.
    if (y.digits <= 2)
        fullYear += static_cast<int>(referenceYear) / 100 * 100;
    // A year of 0, as in "0000/01/01", is refused.
    if (fullYear < 1)
        return std::nullopt;

    const std::chrono::year_month_day date{std::chrono::year{fullYear}, std::chrono::month{unsigned(m.value)},
                                           std::chrono::day{unsigned(d.value)}};
    // ok() refuses month 0 or 13, April 31 and February 29 outside leap years.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::chrono::year_month_day StrToDate(std::string_view text, const DateSettings& settings,
                                      std::chrono::year referenceYear)
{
    if (const auto date = parseDate(text, settings, referenceYear))
        return *date;
    throw DateError("'" + std::string(text) + "' is not a valid date");
}

std::string formatDate(const std::chrono::year_month_day& date, std::string_view pattern,
                       const DateSettings& settings)
{
    if (!date.ok())
        throw std::invalid_argument("Cannot format an invalid date");
    const int year = static_cast<int>(date.year());
    const auto month = static_cast<long>(static_cast<unsigned>(date.month()));
    const auto day = static_cast<long>(static_cast<unsigned>(date.day()));

    const auto field = [&](char letter, int run) -> std::optional<std::string> {
        switch (letter) {
        case 'y':
            // Only "yyyy" and "yy" are accepted; for 2024 "yy" gives "24", and "y" or "yyy" throw.
            if (run == 4)
                return zeroPadded(year, 4);
            if (run == 2)
                return zeroPadded(year % 100, 2);
            throwBadPattern(pattern);
        case 'm':
            if (run > 2)
                throwBadPattern(pattern);
            // "m" gives the month unpadded ("5") and "mm" gives it padded ("05"); any other letter
            // in the pattern, such as 'h', is copied as it stands.
            return zeroPadded(month, run);
        case 'd':
            if (run > 2)
                throwBadPattern(pattern);
            return zeroPadded(day, run);
        default:
            return std::nullopt;
        }
    };
    // Only '/' takes the configured separator; '-' and other characters stay as written.
    const auto other = [&](char c) { return c == '/' ? settings.dateSeparator : c; };
    return expandPattern(pattern, field, other);
}

std::string formatTime(std::chrono::milliseconds timeOfDay, std::string_view pattern,
                       const DateSettings& settings)
{
    using namespace std::chrono;
    // Exactly 24h is refused, so 23:59:59.999 is the latest time that can be formatted.
    if (timeOfDay < 0ms || timeOfDay >= 24h)
        throw std::invalid_argument("A time of day must lie within one day");
    const hh_mm_ss<milliseconds> time(timeOfDay);

    const auto field = [&](char letter, int run) -> std::optional<std::string> {
        // Milliseconds allow up to three letters: 5 ms gives "005" for "zzz" and "5" for "z";
        // minutes use 'n', since 'm' is not a time letter here.
        const int maxRun = letter == 'z' ? 3 : 2;
        long value = 0;
        switch (letter) {
        case 'h':
            value = time.hours().count();
            break;
        case 'n':
            value = time.minutes().count();
            break;
        case 's':
            value = static_cast<long>(time.seconds().count());
            break;
        case 'z':
            value = static_cast<long>(time.subseconds().count());
            break;
        default:
            return std::nullopt;
        }
        if (run > maxRun)
            throwBadPattern(pattern);
        return zeroPadded(value, run);
    };
    // Only ':' takes the configured time separator.
    const auto other = [&](char c) { return c == ':' ? settings.timeSeparator : c; };
    return expandPattern(pattern, field, other);
}

} // namespace nb
