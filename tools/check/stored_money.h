#pragma once

#include "data/money.h"

#include <optional>
#include <string>

namespace nb::check {

// A stored amount to the cent, as the module counts it; null reads as 0.
// Nothing for a value that is no amount of money (beyond the range of cents).
std::optional<Cents> storedCents(std::optional<double> amount);

// A sum of cents that turns to nothing once any part is nothing or the sum
// leaves the range; a total that cannot be told is never taken as agreeing.
class CentsSum {
public:
    void add(std::optional<Cents> amount);
    const std::optional<Cents>& value() const { return sum_; }

private:
    std::optional<Cents> sum_ = 0;
};

// "1234.50", or "(no amount)" for nothing.
std::string moneyText(const std::optional<Cents>& cents);

} // namespace nb::check
