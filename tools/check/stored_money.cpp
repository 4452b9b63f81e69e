/*
 * Turns stored amounts into cents and adds them up, so that one unreadable part spoils the whole
 * total instead of being skipped.
 */
#include "check/stored_money.h"

#include "data/value.h"

namespace nb::check {

std::optional<Cents> storedCents(std::optional<double> amount)
{
    try {
        // Null becomes 0 before converting, and only a ConversionError gives nothing.
        return toCents(amount.value_or(0));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

void CentsSum::add(std::optional<Cents> amount)
{
    // Once the sum is nothing it stays nothing, and every later amount is ignored.
    if (!sum_)
        return;
    if (!amount) {
        sum_.reset();
        return;
    }
    try {
        sum_ = addCents(*sum_, *amount);
    } catch (const ConversionError&) {
        sum_.reset();
    }
}

std::string moneyText(const std::optional<Cents>& cents)
{
    return cents ? centsText(*cents) : std::string("(no amount)");
}

} // namespace nb::check
