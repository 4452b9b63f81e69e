#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nb::ini {

// The rules of a profile file's text: "[section]" lines, "key=value" lines
// below them, ';' comments, "\n" or "\r\n" line breaks, an optional UTF-8
// byte-order mark. Names match without regard to (ASCII) case; of a section
// that occurs twice only the first counts, and in it the first line of a key.

std::string_view trimmed(std::string_view text);

// Every section and key of a text, found in one pass, so that a file is
// parsed once however many keys are read. Holds views into the text, which
// must outlive it and stay unchanged.
class IniIndex {
public:
    explicit IniIndex(std::string_view text);

    bool hasSection(std::string_view section) const;
    // The text after '=' with the blanks that follow it skipped, up to the
    // end of the line; nothing when the section or the key is missing.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

private:
    using Keys = std::unordered_map<std::string, std::string_view>;
    std::unordered_map<std::string, Keys> m_sections;
};

// The text with the key's first occurrence set to `value`, every other byte
// kept; a missing key goes at the end of its section, a missing section at
// the end of the text, in the text's own line break.
std::string withValue(std::string text, std::string_view section, std::string_view key, std::string_view value);

} // namespace nb::ini
