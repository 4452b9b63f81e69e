#pragma once

#include "platform/ascii_names.h"

#include <cstddef>
#include <string_view>

namespace nb::fb {

// Where the parts of SQL text that are not code end: quoted literals and
// names (a doubled quote stays inside) and comments.

// True when a quote or a comment starts at `at`.
bool opensLiteralOrComment(std::string_view text, std::size_t at);
// Index just past the literal or comment that starts at `at`.
std::size_t endOfLiteralOrComment(std::string_view text, std::size_t at);
bool opensComment(std::string_view text, std::size_t at);

using nb::sameName;

} // namespace nb::fb
