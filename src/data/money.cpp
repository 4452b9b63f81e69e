#include "data/money.h"

#include "data/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace nb {

namespace {

constexpr int kSignificantDigits = 15;

[[noreturn]] void outOfRange(double amount)
{
    throw ConversionError("'" + formatFloat(amount) + "' is not an amount of money");
}

// The cents of `amount` from its decimal form, digit by digit.
Cents decimalCents(double amount)
{
    // "d.dddddddddddddde±x": the fifteen digits as one whole number D, so that
    // the amount is D × 10^(x-14) and its cents D × 10^(x-12).
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", kSignificantDigits - 1, std::fabs(amount));
    std::int64_t digits = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    const int shift = exponent - (kSignificantDigits - 1) + 2;

    Cents cents = 0;
    if (shift >= 0) {
        if (shift > 18)
            outOfRange(amount);
        cents = digits;
        for (int i = 0; i < shift; ++i) {
            if (cents > std::numeric_limits<Cents>::max() / 10)
                outOfRange(amount);
            cents *= 10;
        }
    } else if (-shift <= kSignificantDigits) {
        std::int64_t divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        cents = digits / divisor;
        if ((digits % divisor) * 2 >= divisor)
            ++cents;
    }
    return amount < 0 ? -cents : cents;
}

} // namespace

Cents toCents(double amount)
{
    if (!std::isfinite(amount))
        outOfRange(amount);
    // Rounding the double itself gives the same cents unless it lies near a
    // half cent, where the decimal form of 15 digits may fall on either side;
    // only there are the digits read.
    const double scaled = std::fabs(amount) * 100.0;
    if (scaled < 1e15) {
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > scaled * 1e-14 + 1e-9) {
            const auto cents = static_cast<Cents>(fraction > 0.5 ? whole + 1 : whole);
            return amount < 0 ? -cents : cents;
        }
    }
    return decimalCents(amount);
}

double fromCents(Cents cents)
{
    return static_cast<double>(cents) / 100.0;
}

Cents addCents(Cents total, Cents amount)
{
    Cents sum = 0;
    if (__builtin_add_overflow(total, amount, &sum))
        throw ConversionError("the sum of the amounts is too large");
    return sum;
}

std::string centsText(Cents cents)
{
    const bool negative = cents < 0;
    // Through unsigned, so that the lowest value has a magnitude too.
    const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return text;
}

} // namespace nb
