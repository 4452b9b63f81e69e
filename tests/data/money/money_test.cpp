/*
 * Checks the Cents helpers against exact decimal arithmetic. toCents rounds a double to whole
 * cents half away from zero, judged by the amount's decimal form. addCents adds with a range
 * check. fromCents turns cents back into a double, and centsText writes two decimals. Fixed cases,
 * 200000 generated amounts and a 10000-term sum each compare the result with integer arithmetic.
 */
#include "data/money.h"
#include "data/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace nb;

namespace {

struct CentsCase {
    double amount;
    Cents cents;
};

class ToCentsTest : public ::testing::TestWithParam<CentsCase> {};

TEST_P(ToCentsTest, RoundsTheDecimalAmountHalfAwayFromZero)
{
    EXPECT_EQ(toCents(GetParam().amount), GetParam().cents) << formatFloat(GetParam().amount);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, ToCentsTest,
    ::testing::Values(CentsCase{0, 0}, CentsCase{0.01, 1}, CentsCase{1234.5, 123450},
                      // The nearest doubles lie below these halves; their decimal form does not.
                      CentsCase{100.005, 10001}, CentsCase{1.005, 101}, CentsCase{-100.005, -10001},
                      CentsCase{0.004999, 0}, CentsCase{0.005, 1}, CentsCase{1e-9, 0}, CentsCase{-0.001, 0},
                      CentsCase{501344853.55, 50134485355}, CentsCase{1e15, 100000000000000000},
                      // A sum of doubles carries noise in its last digits.
                      CentsCase{0.1 + 0.2, 30}, CentsCase{2345678.9100000001, 234567891}));

// Amounts of three and four decimals, halves of a cent among them, against
// their decimal rounding worked out in whole numbers.
TEST(MoneyTest, AgreesWithTheDecimalRoundingOfManyAmounts)
{
    // A fixed seed and xorshift steps produce the same 200000 amounts on every run.
    std::uint64_t seed = 88172645463325252ull;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 200000; ++i) {
        const bool fourDecimals = i % 2 == 1;
        const std::int64_t limit = fourDecimals ? 100000000000000 : 10000000000000; // 15 and 14 digits
        const auto units = static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(limit));
        const std::int64_t perCent = fourDecimals ? 100 : 10;
        const double amount = static_cast<double>(units) / (fourDecimals ? 10000.0 : 1000.0);
        // Adds half a cent's worth of units and divides, which rounds a half upward in integers.
        // For example, 1005 units at three decimals (1.005) gives (1005 + 5) / 10 = 101.
        const Cents expected = (units + perCent / 2) / perCent;
        ASSERT_EQ(toCents(amount), expected) << formatFloat(amount);
        // The negated amount must give exactly the negated cents, which is what rounding half away
        // from zero means.
        ASSERT_EQ(toCents(-amount), -expected) << formatFloat(amount);
    }
}

TEST(MoneyTest, RefusesWhatIsNoAmount)
{
    // NaN, infinity and 1e17 are refused, while 1e15 is accepted in the table above.
    for (double amount : {std::nan(""), std::numeric_limits<double>::infinity(), 1e17, -1e300})
        EXPECT_THROW(toCents(amount), ConversionError) << amount;
    // The sum would pass the largest Cents, so addCents throws instead of wrapping around.
    EXPECT_THROW(addCents(std::numeric_limits<Cents>::max(), 1), ConversionError);
}

TEST(MoneyTest, TenThousandTwoDecimalAmountsSumToTheirDecimalTotal)
{
    // 0.01, 0.02, ... up to 100.00 summed as doubles drifts away from 500050.00.
    double floating = 0;
    Cents exact = 0;
    for (int i = 1; i <= 10000; ++i) {
        const double amount = i / 100.0;
        floating += amount;
        exact = addCents(exact, toCents(amount));
    }
    EXPECT_EQ(exact, 50005000);
    // Converted back and formatted, 50005000 cents reads as 500050, with no trailing zeros.
    EXPECT_EQ(formatFloat(fromCents(exact)), "500050");
    EXPECT_EQ(formatFloat(fromCents(50134485355)), "501344853.55");
}

TEST(MoneyTest, WritesTwoDecimals)
{
    EXPECT_EQ(centsText(0), "0.00");
    EXPECT_EQ(centsText(20002), "200.02");
    EXPECT_EQ(centsText(-5), "-0.05");
    // The most negative Cents prints in full, with its sign and two decimals.
    EXPECT_EQ(centsText(std::numeric_limits<Cents>::min()), "-92233720368547758.08");
}

} // namespace
