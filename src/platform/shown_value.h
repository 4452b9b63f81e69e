#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nb {

// Most characters of a value that a message quotes.
inline constexpr std::size_t kShownValueLength = 60;

// A value from a file or from the clerk as a message quotes it: cut to
// kShownValueLength characters, with "…" where it was cut, so that a
// message stays readable and quick to draw whatever a file holds. A byte
// that is no UTF-8 (Big5 text, say) shows as "\xA5", one character each,
// rather than as a byte a window or terminal cannot draw.
std::string shownValue(std::string_view value);

} // namespace nb
