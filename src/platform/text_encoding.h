#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nb {

// How a text file stores its characters, told by its byte-order mark.
// Anything without a UTF-16 mark is taken byte for byte (UTF-8, with or
// without its own mark, or ASCII).
enum class TextEncoding { Bytes, Utf16LE, Utf16BE };

struct DecodedText {
    TextEncoding encoding = TextEncoding::Bytes;
    // UTF-8, without a UTF-16 byte-order mark.
    std::string text;
};

// Nothing when a UTF-16 file does not decode (an odd number of bytes, a
// lone surrogate).
std::optional<DecodedText> decodeText(std::string bytes);

// The bytes of a file in the given encoding, UTF-16 with its byte-order
// mark; nothing when the text is not valid UTF-8 and must be converted.
std::optional<std::string> encodeText(std::string text, TextEncoding encoding);

// Appends one code point, which the caller has checked is one, as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// The longest prefix of UTF-8 text holding at most maxCharacters
// characters (each byte that does not continue a character starts one).
std::string_view utf8Prefix(std::string_view text, std::size_t maxCharacters);

// The number of characters of well-formed UTF-8 text (no overlong forms,
// surrogates or values past U+10FFFF); nothing for anything else.
std::optional<std::size_t> utf8Length(std::string_view text);

} // namespace nb
