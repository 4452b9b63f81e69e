/*
 * Table tests for the readers of values in bank statements: amounts read as cents, dates in
 * several layouts read as calendar days, trimming, account comparison and the list of distinct
 * accounts.
 */
#include "statement/statement_values.h"

#include <gtest/gtest.h>

using namespace nb::statement;
using namespace std::chrono;

namespace {

// One amount text and the cents it should read as, or nullopt where it must be refused.
struct AmountCase {
    const char* text;
    std::optional<nb::Cents> cents;
};

class AmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTest, ReadsAsBanksWriteIt)
{
    EXPECT_EQ(parseAmount(GetParam().text), GetParam().cents) << GetParam().text;
}

// Separators must come in groups of three after a digit ("1,23" and ",123" are refused). A third
// decimal is allowed only when it is zero ("12.300" reads, "12.345" does not). A minus or
// parentheses make a value negative. The largest value read is 999999999999999.99, while the
// sixteen-digit "9999999999999999" is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, AmountTest,
    ::testing::Values(AmountCase{"1000", 100000}, AmountCase{" 1,234,567.89 ", 123456789},
                      AmountCase{"NT$1,500", 150000}, AmountCase{"-25.5", -2550}, AmountCase{"(300.00)", -30000},
                      AmountCase{"0.10", 10}, AmountCase{"12.300", 1230}, AmountCase{".5", 50},
                      AmountCase{"12.345", std::nullopt}, AmountCase{"1,23", std::nullopt},
                      AmountCase{",123", std::nullopt}, AmountCase{"1,2345", std::nullopt},
                      AmountCase{"", std::nullopt}, AmountCase{"abc", std::nullopt}, AmountCase{"1e5", std::nullopt},
                      AmountCase{"9999999999999999", std::nullopt}, AmountCase{"--1", std::nullopt},
                      AmountCase{"999999999999999.99", 99999999999999999}, AmountCase{"7.", 700},
                      AmountCase{"7.0x", std::nullopt}));

// One date text and the day it should read as, or nullopt where it must be refused.
struct DateCase {
    const char* text;
    std::optional<year_month_day> date;
};

class DateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTest, ReadsAsBanksWriteIt)
{
    EXPECT_EQ(parseStatementDate(GetParam().text), GetParam().date) << GetParam().text;
}

// "113/05/01" and "113.5.1" read as 2024-05-01, since 113 + 1911 = 2024. A time after the date is
// dropped. Mixed separators, a missing day, a thirteenth month and February 30 are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateTest,
    ::testing::Values(DateCase{"2024-05-01", 2024y / 5 / 1}, DateCase{"2024/5/1", 2024y / 5 / 1},
                      DateCase{"20240501", 2024y / 5 / 1}, DateCase{"2024-05-01T10:22:00+08:00", 2024y / 5 / 1},
                      DateCase{"2024/05/01 10:22", 2024y / 5 / 1}, DateCase{"113/05/01", 2024y / 5 / 1},
                      DateCase{"113.5.1", 2024y / 5 / 1}, DateCase{"2024-02-30", std::nullopt},
                      DateCase{"2024-05", std::nullopt}, DateCase{"2024-05-01-02", std::nullopt},
                      DateCase{"2024/05-01", std::nullopt}, DateCase{"May 1", std::nullopt},
                      DateCase{"", std::nullopt}, DateCase{"2024-13-01", std::nullopt},
                      DateCase{"2024-0a-01", std::nullopt}, DateCase{"2024-5-01", 2024y / 5 / 1}));

TEST(StatementValuesTest, TrimmingTakesIdeographicSpacesAndAccountsCompareOnDigits)
{
    EXPECT_EQ(trimmed("\xE3\x80\x80 CK1 \t"), "CK1");
    // Only the digits of accounts are compared, so dashes do not matter and a differing last digit
    // does.
    EXPECT_TRUE(sameAccount("045-001-01234-5", "045001012345"));
    EXPECT_FALSE(sameAccount("045-001-01234-5", "045-001-01234-6"));
    EXPECT_FALSE(sameAccount("ABC", "XYZ")) << "without digits the whole text counts";
    // Two empty accounts never count as the same.
    EXPECT_FALSE(sameAccount("", ""));
    std::vector<std::string> accounts;
    // noteAccount trims the text, skips it when empty and skips an account already noted, so "
    // 001-1 " and "001-1" give one entry.
    for (const char* account : {" 001-1 ", "", "001-1", "002"})
        noteAccount(accounts, account);
    EXPECT_EQ(accounts, (std::vector<std::string>{"001-1", "002"}));
}

} // namespace
