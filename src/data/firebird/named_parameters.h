#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {

// A statement text with named parameters (":NAME") turned into the engine's
// positional markers. A colon inside a quoted literal, a quoted name or a
// comment is text; a name may occur several times.
struct PositionalStatement {
    std::string text;                 // each ":NAME" replaced by "?"
    std::vector<std::string> names;   // one per "?", in order, as written
};

PositionalStatement toPositional(std::string_view statement);

} // namespace nb::fb
