#pragma once

#include "data/money.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::statement {

// Without blanks around it: ASCII white space and the ideographic space
// that Chinese exports pad with.
std::string_view trimmed(std::string_view text);

// An amount as banks write it: optional sign or parentheses for a negative
// amount, "NT$" or "$" before it, thousands separated by commas, at most
// two decimals that are not zero. Nothing for anything else.
std::optional<Cents> parseAmount(std::string_view text);

// A date as banks write it: year, month and day with "-", "/" or "." or as
// eight digits, optionally followed by a time (after a "T", a blank or a
// line end); a year of one to three digits
// counts from the founding of the Republic (113/05/01 is 2024/05/01), as
// Taiwanese banks write it. Nothing for anything else or an impossible date.
std::optional<std::chrono::year_month_day> parseStatementDate(std::string_view text);

// The text with its Latin letters in capitals, as currency codes compare.
std::string upperAscii(std::string_view text);

// The digits of an account number, which banks and ledgers write with
// different separators.
std::string digitsOf(std::string_view account);

// Whether two account numbers are the same account: the same digits, or
// the same text where either has no digits.
bool sameAccount(std::string_view a, std::string_view b);

// Adds `account` to `accounts` unless it is empty or there already.
void noteAccount(std::vector<std::string>& accounts, std::string_view account);

} // namespace nb::statement
