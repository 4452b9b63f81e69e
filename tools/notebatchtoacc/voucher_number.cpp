/*
 * Builds and reads voucher numbers made of a prefix and a zero-padded sequence, and finds the next
 * free one for a date. voucherDatePrefix makes the prefix from a date text, and voucherSequence
 * reads a stored number back under that prefix. voucherNumber writes a number, and
 * nextVoucherNumber scans ACC_MAST with the first two to pick one past the highest.
 */
#include "notebatchtoacc/voucher_number.h"

#include "data/firebird/query.h"

#include <algorithm>
#include <charconv>

namespace nb::voucher {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Keeps only the digits, so "2024/05/07" and "2024-05-07" both give "V20240507", while "24/5/7"
// leaves four digits and gives nothing.
std::optional<std::string> voucherDatePrefix(std::string_view dateText)
{
    std::string digits;
    for (const char c : dateText) {
        if (isDigit(c))
            digits += c;
    }
    if (digits.size() != 8)
        return std::nullopt;
    return kVoucherLetter + digits;
}

std::optional<std::int64_t> voucherSequence(std::string_view number, std::string_view prefix)
{
    if (!number.starts_with(prefix))
        return std::nullopt;
    const std::string_view digits = number.substr(prefix.size());
    // Fewer than four digits, or any non-digit such as a suffix, marks a number that is not ours.
    // A sequence too large for int64 fails from_chars and is skipped as well.
    if (digits.size() < kMinSequenceDigits || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    std::int64_t sequence = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return sequence;
}

std::string voucherNumber(std::string_view prefix, std::int64_t sequence)
{
    std::string digits = std::to_string(sequence);
    // Pads only up to four digits, so 12 gives "0012" and 12345 stays "12345".
    if (digits.size() < kMinSequenceDigits)
        digits.insert(0, kMinSequenceDigits - digits.size(), '0');
    return std::string(prefix) + digits;
}

std::string nextVoucherNumber(fb::Connection& connection, const std::string& prefix)
{
    // A text maximum would put "...9999" after "...10000", so every number
    // of the date is read; a date holds few vouchers.
    fb::Query numbers(connection, "SQL_VoucherNumbers");
    numbers.addLine("select MASTERBILLID from ACC_MAST");
    numbers.addLine(" where MASTERBILLID starting with :PREFIX");
    numbers.setParam("PREFIX", prefix);
    numbers.open();
    std::int64_t highest = 0;
    for (; !numbers.eof(); numbers.next()) {
        if (const auto sequence = voucherSequence(numbers.field(0).asString(), prefix))
            highest = std::max(highest, *sequence);
    }
    return voucherNumber(prefix, highest + 1);
}

} // namespace nb::voucher
