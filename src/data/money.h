#pragma once

#include <cstdint>
#include <string>

namespace nb {

// Money counted in whole cents. Amounts are kept as doubles, which hold most
// decimal fractions only nearly; sums of cents are exact.
using Cents = std::int64_t;

// The amount to the cent, halves away from zero, as its decimal form of 15
// significant digits reads: 100.005 gives 100.01 although the double nearest
// to it lies just below. Raises ConversionError for what is not a finite
// amount within the range of Cents.
Cents toCents(double amount);

// The double nearest to the cents, so that it reads back without noise.
double fromCents(Cents cents);

// `total` + `amount`; ConversionError when the sum leaves the range of Cents.
Cents addCents(Cents total, Cents amount);

// Two decimals and a minus sign when below zero, e.g. "-1234.50".
std::string centsText(Cents cents);

} // namespace nb
