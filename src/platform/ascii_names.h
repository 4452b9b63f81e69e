#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace nb {

// Names of the suite (sections, keys, fields, parameters, settings) match
// without regard to the letter case of ASCII letters; other characters
// compare as they are.
constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// A name that stands in SQL text as it is: ASCII letters, digits, "_" and
// "$", nothing that could quote, comment or end a statement.
constexpr bool isPlainIdentifier(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return c == '_' || c == '$' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// The name as its lower-case key, for looking names up by sameName's rule.
inline std::string loweredName(std::string_view name)
{
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), lowerAscii);
    return key;
}

} // namespace nb
