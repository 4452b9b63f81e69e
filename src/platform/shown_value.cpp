/*
 * Makes a value printable for a message. Each strict UTF-8 character is copied as it is. Any other
 * byte becomes a \xHH escape that counts as one character. Output stops after kShownValueLength
 * characters, with "…" added.
 */
#include "platform/shown_value.h"

#include "platform/text_encoding.h"

#include <cstdio>

namespace nb {

namespace {

// The length of the well-formed UTF-8 character at `at`; 0 when the byte
// there starts none.
std::size_t characterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    const std::optional<std::size_t> characters = utf8Length(text.substr(at, length));
    // utf8Length also rejects overlong forms and surrogates that the lead-byte table lets through.
    // For example, C0 80 gets length 2 above but is escaped byte by byte.
    return characters == 1u ? length : 0;
}

} // namespace

std::string shownValue(std::string_view value)
{
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < value.size(); ++characters) {
        // The limit is checked before the next character is taken, so a value of exactly 60
        // characters gets no "…".
        if (characters == kShownValueLength)
            return shown + "…";
        if (const std::size_t length = characterAt(value, at)) {
            shown.append(value.substr(at, length));
            at += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(value[at]));
        shown += escaped;
        ++at;
    }
    return shown;
}

} // namespace nb
