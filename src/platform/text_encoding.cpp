/*
 * Converts between UTF-8 and UTF-16 with a byte order mark, and provides strict UTF-8 helpers.
 * decodeText looks for a mark, turns marked UTF-16 into UTF-8 and records which encoding it found.
 * encodeText turns UTF-8 back into that encoding, mark included, so text decoded and encoded again
 * keeps its form. Text without a mark passes through both unchanged, tagged as Bytes.
 * nextCodePoint is the strict UTF-8 reader that both utf8ToUtf16 and utf8Length rely on.
 */
#include "platform/text_encoding.h"

#include <cstdint>

namespace nb {

namespace {

constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

// For example, unit 0x4E2D is written as 2D 4E little-endian and as 4E 2D big-endian.
void appendUnit(std::string& out, std::uint16_t unit, bool littleEndian)
{
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out += littleEndian ? low : high;
    out += littleEndian ? high : low;
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool littleEndian)
{
    // An odd byte count cannot be made of whole 16-bit units, so the input is refused.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        // A low surrogate with no high surrogate before it is not a character.
        if (c >= 0xDC00 && c <= 0xDFFF)
            return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // Because the size is even, i + 2 == size here means no unit follows the high
            // surrogate.
            if (i + 2 >= bytes.size())
                return std::nullopt;
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(out, c);
    }
    return out;
}

// The next code point of strict UTF-8 (no overlong forms, no surrogates),
// advancing `i`; nothing at a byte that does not start one.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the text
    // is refused without reading past it.
    if (text.size() - i < static_cast<std::size_t>(length))
        return std::nullopt;
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // smallest catches overlong forms: for example, E0 80 80 decodes to 0, which is below 0x800.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    i += length;
    return c;
}

std::optional<std::string> utf8ToUtf16(std::string_view text, bool littleEndian)
{
    // The mark is written first so that decodeText recognises the output. An empty text encodes to
    // the mark alone.
    std::string out(littleEndian ? Utf16LEMark : Utf16BEMark);
    out.reserve(2 * text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = nextCodePoint(text, i);
        if (!c)
            return std::nullopt;
        if (*c < 0x10000) {
            appendUnit(out, static_cast<std::uint16_t>(*c), littleEndian);
        } else {
            // For example, 0x1F600 gives offset 0xF600, high unit 0xD800 + 0x3D = 0xD83D and low
            // unit 0xDC00 + 0x200 = 0xDE00.
            const char32_t offset = *c - 0x10000;
            appendUnit(out, static_cast<std::uint16_t>(0xD800 + (offset >> 10)), littleEndian);
            appendUnit(out, static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF)), littleEndian);
        }
    }
    return out;
}

} // namespace

// The byte form follows the size of c. The largest value utf16ToUtf8 can build, 0x10FFFF, fits the
// four-byte form.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<DecodedText> decodeText(std::string bytes)
{
    const std::string_view view(bytes);
    // The marks FF FE and FE FF differ in their first byte, so at most one of them matches.
    for (const bool littleEndian : {true, false}) {
        if (!view.starts_with(littleEndian ? Utf16LEMark : Utf16BEMark))
            continue;
        auto text = utf16ToUtf8(view.substr(2), littleEndian);
        // Marked text that is not valid UTF-16 yields nothing; it is not passed on as Bytes.
        if (!text)
            return std::nullopt;
        return DecodedText{littleEndian ? TextEncoding::Utf16LE : TextEncoding::Utf16BE, std::move(*text)};
    }
    return DecodedText{TextEncoding::Bytes, std::move(bytes)};
}

std::optional<std::string> encodeText(std::string text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE: return utf8ToUtf16(text, true);
    case TextEncoding::Utf16BE: return utf8ToUtf16(text, false);
    case TextEncoding::Bytes: break;
    }
    // Bytes text is returned as given, without any UTF-8 check.
    return text;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxCharacters)
{
    // A text with no more bytes than allowed characters cannot be too long.
    if (text.size() <= maxCharacters)
        return text;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Counts lead bytes, meaning any byte that is not 10xxxxxx, so a cut never splits a
        // sequence. For example, "aéb" with a limit of 2 returns the 3 bytes of "aé". No
        // validation is done here.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == maxCharacters)
                return text.substr(0, i);
            ++characters;
        }
    }
    return text;
}

std::optional<std::size_t> utf8Length(std::string_view text)
{
    std::size_t characters = 0;
    // Returns nothing at the first byte that does not start a strict code point, such as a lone
    // 0x80.
    for (std::size_t i = 0; i < text.size(); ++characters)
        if (!nextCodePoint(text, i))
            return std::nullopt;
    return characters;
}

} // namespace nb
