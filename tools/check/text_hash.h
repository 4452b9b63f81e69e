#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nb::check {

// Hashes text keys and looks them up by the views the fetch hands over,
// without making a string of each.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

} // namespace nb::check
