/*
 * Tests the date and time helpers against a workstation's date settings. The parameterized
 * parseDate cases fix the short date order, the separator and the pivot year, and expect either a
 * date or nothing. StrToDate is checked as the throwing form of the same parse.
 * DateSettings::fromIni is checked for reading each key of a "DateTime" section and keeping its
 * default otherwise. formatDate and formatTime are checked against patterns, the configured
 * separators and their refusals, and SystemClock is checked against the UTC date.
 */
#include "platform/clock.h"
#include "platform/date_settings.h"
#include "platform/ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace nb {
namespace {

using namespace std::chrono;

// One parse case: `name` becomes the test's name, and an empty `expected` means the text must be
// refused.
struct ParseCase {
    const char* name;
    const char* text;
    DateOrder order;
    char separator;
    std::optional<year_month_day> expected;
};

// Lets gtest print a case as its quoted text instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const ParseCase& c)
{
    return os << "'" << c.text << "'";
}

class ParseDateTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDateTest, ReadsOnlyRealDatesInTheShortDateOrder)
{
    DateSettings settings;
    // Only the order and the separator are set, so every other setting keeps its default.
    settings.shortDateOrder = GetParam().order;
    settings.dateSeparator = GetParam().separator;
    // 2031 rather than today, so the two-digit-year century is fixed.
    EXPECT_EQ(parseDate(GetParam().text, settings, year{2031}), GetParam().expected);
}

// The date that most valid cases expect, written in each of the supported orders and separators.
constexpr auto May7 = 2024y / May / 7;
constexpr auto YMD = DateOrder::YMD;
constexpr auto MDY = DateOrder::MDY;
constexpr auto DMY = DateOrder::DMY;

// With 2031 as the pivot, "99" reads as 2099 and "7" as 2007, while "987" is kept as written. A
// leading four-digit year is read year first whatever the order, so "2024/05/07" under MDY and
// "2024-5-7" under DMY both give 7 May 2024. Blanks around a number are accepted.
INSTANTIATE_TEST_SUITE_P(
    Valid, ParseDateTest,
    ::testing::Values(ParseCase{"Padded", "2024/05/07", YMD, '/', May7},
                      ParseCase{"SingleDigits", "2024/5/7", YMD, '/', May7},
                      ParseCase{"MaskBlanks", "2024/ 5/ 7", YMD, '/', May7},
                      ParseCase{"TrailingMaskBlank", "2024/05/ 7 ", YMD, '/', May7},
                      ParseCase{"BlanksAroundEveryNumber", " 2024 / 05 / 07 ", YMD, '/', May7},
                      ParseCase{"TwoDigitYear", "99/1/2", YMD, '/', 2099y / January / 2},
                      ParseCase{"OneDigitYear", "7/1/2", YMD, '/', 2007y / January / 2},
                      ParseCase{"ThreeDigitYearAsWritten", "987/1/2", YMD, '/', 987y / January / 2},
                      ParseCase{"LeapDay", "2024/02/29", YMD, '/', 2024y / February / 29},
                      ParseCase{"MonthFirst", "05/07/2024", MDY, '/', May7},
                      ParseCase{"DayFirst", "7/5/2024", DMY, '/', May7},
                      ParseCase{"OtherSeparator", "2024-05-07", YMD, '-', May7},
                      ParseCase{"DayFirstWithDots", "07.05.24", DMY, '.', May7},
                      ParseCase{"YearFirstWhateverTheOrder", "2024/05/07", MDY, '/', May7},
                      ParseCase{"YearFirstOnADayFirstWorkstation", "2024-5-7", DMY, '-', May7}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks inside a number, a sign, a trailing time, a five-digit year and a three-digit month or
// day are all refused. So is a separator other than the configured one. Under YMD, "05/07/2024"
// would need day 2024, so it is refused too.
INSTANTIATE_TEST_SUITE_P(
    Invalid, ParseDateTest,
    ::testing::Values(ParseCase{"MonthAndDayOutOfRange", "2024/13/45", YMD, '/', std::nullopt},
                      ParseCase{"NoLeapDay", "2023/02/29", YMD, '/', std::nullopt},
                      ParseCase{"Empty", "", YMD, '/', std::nullopt},
                      ParseCase{"EmptyMask", "    /  /  ", YMD, '/', std::nullopt},
                      ParseCase{"Letters", "2024/ab/07", YMD, '/', std::nullopt},
                      ParseCase{"MissingPart", "2024/05", YMD, '/', std::nullopt},
                      ParseCase{"MissingDay", "2024/05/", YMD, '/', std::nullopt},
                      ParseCase{"ExtraPart", "2024/05/07/01", YMD, '/', std::nullopt},
                      ParseCase{"TimeAfterDate", "2024/05/07 10:00", YMD, '/', std::nullopt},
                      ParseCase{"BlankInsideNumber", "20 24/05/07", YMD, '/', std::nullopt},
                      ParseCase{"FiveDigitYear", "20245/05/07", YMD, '/', std::nullopt},
                      ParseCase{"ThreeDigitMonth", "2024/005/07", YMD, '/', std::nullopt},
                      ParseCase{"YearZero", "0000/01/01", YMD, '/', std::nullopt},
                      ParseCase{"DayZero", "2024/01/00", YMD, '/', std::nullopt},
                      ParseCase{"WrongSeparator", "2024-05-07", YMD, '/', std::nullopt},
                      ParseCase{"WrongOrder", "05/07/2024", YMD, '/', std::nullopt},
                      ParseCase{"ThreeDigitDayFirst", "007/05/2024", DMY, '/', std::nullopt},
                      ParseCase{"Sign", "+2024/05/07", YMD, '/', std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// StrToDate returns the date for readable text and otherwise throws DateError with the text in
// single quotes.
TEST(StrToDateTest, RaisesDateErrorQuotingTheText)
{
    EXPECT_EQ(StrToDate("2024/5/7", DateSettings{}), May7);
    try {
        StrToDate("2024/13/45", DateSettings{});
        FAIL() << "no error";
    } catch (const DateError& e) {
        EXPECT_STREQ(e.what(), "'2024/13/45' is not a valid date");
    }
}

struct FromIniCase {
    const char* name;
    const char* content;
    DateOrder order;
    char dateSeparator;
    char timeSeparator;
};

class DateSettingsFromIniTest : public ::testing::TestWithParam<FromIniCase> {};

// Each case writes its own Vantrel.ini and reads only its "DateTime" section.
TEST_P(DateSettingsFromIniTest, ReadsEachKeyOrKeepsItsDefault)
{
    test::TempDir dir;
    test::writeFile(dir.file("Vantrel.ini"), GetParam().content);
    const auto settings = DateSettings::fromIni(IniFile(dir.file("Vantrel.ini")), "DateTime");
    EXPECT_EQ(settings.shortDateOrder, GetParam().order);
    EXPECT_EQ(settings.dateSeparator, GetParam().dateSeparator);
    EXPECT_EQ(settings.timeSeparator, GetParam().timeSeparator);
}

// Key names ignore case, and ShortDateOrder also accepts a pattern: "d/M/yyyy" gives DMY from the
// order of its day, month and year. An unknown order, a two-character separator, a digit and a
// letter or empty separator each fall back to the key's default.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateSettingsFromIniTest,
    ::testing::Values(
        FromIniCase{"NoSection", "[other]\nShortDateOrder=DMY\n", YMD, '/', ':'},
        FromIniCase{"AllKeys", "[DateTime]\nShortDateOrder=MDY\nDateSeparator=-\nTimeSeparator=.\n", MDY, '-', '.'},
        FromIniCase{"OrderFromPattern", "[DateTime]\nshortdateorder=d/M/yyyy\n", DMY, '/', ':'},
        FromIniCase{"Malformed", "[DateTime]\nShortDateOrder=YDM\nDateSeparator=ab\nTimeSeparator=5\n", YMD, '/',
                    ':'},
        FromIniCase{"LetterSeparator", "[DateTime]\nDateSeparator=y\nTimeSeparator=\n", YMD, '/', ':'}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatDateCase {
    const char* pattern;
    char separator;
    year_month_day date;
    const char* expected;
};

class FormatDateTest : public ::testing::TestWithParam<FormatDateCase> {};

// The '/' in a pattern stands for the configured separator and letter case is ignored. "YYYY" pads
// year 987 to "0987", single letters are unpadded, and "yy" keeps the last two digits, so 2005
// gives "05".
TEST_P(FormatDateTest, FollowsThePattern)
{
    DateSettings settings;
    settings.dateSeparator = GetParam().separator;
    EXPECT_EQ(formatDate(GetParam().date, GetParam().pattern, settings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatDateTest,
                         ::testing::Values(FormatDateCase{"YYYY/MM/DD", '/', May7, "2024/05/07"},
                                           FormatDateCase{"yyyy/mm/dd", '/', May7, "2024/05/07"},
                                           FormatDateCase{"YYYY/MM/DD", '-', May7, "2024-05-07"},
                                           FormatDateCase{"YYYYMMDD", '-', May7, "20240507"},
                                           FormatDateCase{"YYYY/MM/DD", '/', 987y / December / 31, "0987/12/31"},
                                           FormatDateCase{"d/m/yy", '.', 2005y / February / 6, "6.2.05"}));

// A run of letters of an unknown length, such as three Ys or three Ms, is refused, and so is a
// date that does not exist.
TEST(FormatDateTest, RefusesUnknownRunsAndInvalidDates)
{
    EXPECT_THROW(formatDate(May7, "YYY/MM/DD", DateSettings{}), std::invalid_argument);
    EXPECT_THROW(formatDate(May7, "YYYY/MMM/DD", DateSettings{}), std::invalid_argument);
    EXPECT_THROW(formatDate(2023y / February / 29, "YYYY/MM/DD", DateSettings{}), std::invalid_argument);
}

struct FormatTimeCase {
    const char* pattern;
    char separator;
    milliseconds time;
    const char* expected;
};

class FormatTimeTest : public ::testing::TestWithParam<FormatTimeCase> {};

TEST_P(FormatTimeTest, FollowsThePattern)
{
    DateSettings settings;
    settings.timeSeparator = GetParam().separator;
    EXPECT_EQ(formatTime(GetParam().time, GetParam().pattern, settings), GetParam().expected);
}

// A time of day as milliseconds since midnight, built from its parts.
constexpr milliseconds at(int h, int m, int s, int ms)
{
    return hours{h} + minutes{m} + seconds{s} + milliseconds{ms};
}

// "zz" gives at least two digits (7 gives "07", 123 gives "123"), while "zzz" pads to three
// ("007"). The pattern's ':' is replaced by the time separator.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTimeTest,
                         ::testing::Values(FormatTimeCase{"hh:nn:ss zz", ':', at(9, 5, 3, 7), "09:05:03 07"},
                                           FormatTimeCase{"hh:nn:ss zz", ':', at(9, 5, 3, 123), "09:05:03 123"},
                                           FormatTimeCase{"hh:nn:ss zz", ':', at(0, 0, 0, 0), "00:00:00 00"},
                                           FormatTimeCase{"hh:nn:ss zz", ':', at(23, 59, 59, 999), "23:59:59 999"},
                                           FormatTimeCase{"hh:nn:ss zz", '.', at(9, 5, 3, 7), "09.05.03 07"},
                                           FormatTimeCase{"h:n:s zzz", ':', at(9, 5, 3, 7), "9:5:3 007"}));

// Only times in [0, 24h) are accepted: exactly 24 hours and minus one millisecond both throw.
TEST(FormatTimeTest, RefusesTimesOutsideTheDay)
{
    EXPECT_THROW(formatTime(hours{24}, "hh:nn:ss zz", DateSettings{}), std::invalid_argument);
    EXPECT_THROW(formatTime(milliseconds{-1}, "hh:nn:ss zz", DateSettings{}), std::invalid_argument);
}

// The local date is compared with the UTC date instead of a fixed date. Local time zones stay less
// than a day from UTC, so the two dates differ by at most one day.
TEST(SystemClockTest, GivesTodayWithinADayOfUtc)
{
    const LocalDateTime now = SystemClock().now();
    ASSERT_TRUE(now.date.ok());
    EXPECT_GE(now.timeOfDay, milliseconds{0});
    EXPECT_LT(now.timeOfDay, hours{24});
    const sys_days utcToday = floor<days>(system_clock::now());
    EXPECT_LE(abs((sys_days(now.date) - utcToday).count()), 1);
}

} // namespace
} // namespace nb
