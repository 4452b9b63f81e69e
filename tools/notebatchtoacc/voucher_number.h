#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nb::fb {
class Connection;
}

namespace nb::voucher {

// A voucher number: "V", the cashing date's eight digits, then that date's
// sequence with at least four digits, e.g. "V202405070001". Numbers of a
// date sort by their sequence, and other kinds of voucher in ACC_MAST,
// which do not start this way, never collide with ours.
inline constexpr char kVoucherLetter = 'V';
inline constexpr std::size_t kMinSequenceDigits = 4;

// "V" + the eight digits of a date text such as "2024/05/07" (whatever the
// separators), or nothing when the text does not hold exactly eight digits.
std::optional<std::string> voucherDatePrefix(std::string_view dateText);

// The sequence of `number` when it is one of ours under `prefix`.
std::optional<std::int64_t> voucherSequence(std::string_view number, std::string_view prefix);

std::string voucherNumber(std::string_view prefix, std::int64_t sequence);

// One past the highest sequence ACC_MAST holds under `prefix`, read in the
// connection's open transaction so that a competing writer of the same
// number meets our insert and one of us retries.
std::string nextVoucherNumber(fb::Connection& connection, const std::string& prefix);

} // namespace nb::voucher
