#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace nb {

// A value as statements bind it and datasets hold it: null, text,
// whole number or floating point.
using Value = std::variant<std::monostate, std::string, std::int64_t, double>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// A value that does not read as the type asked for.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Null reads as empty text; numbers in their shortest decimal form,
// floating point with up to 15 significant digits.
std::string valueToText(const Value& v);
// Null reads as 0; text must read as a number, else ConversionError.
double valueToDouble(const Value& v);
std::int64_t valueToInteger(const Value& v);

std::string formatFloat(double d);
// Whole text must be a number (blanks around it allowed); else ConversionError.
double parseFloat(const std::string& text);
std::int64_t parseInteger(const std::string& text);

} // namespace nb
