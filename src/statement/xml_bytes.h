#pragma once
// The bytes of an XML document as the tokenizer scans them: a class for
// each byte and the loops over runs of a class, which the document's
// terminating NUL always ends. For the tokenizer only.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace nb::statement::xml_bytes {

// Classes of bytes, one table lookup per byte on the hot paths.
enum : unsigned char {
    kTextStop = 1,  // ends a run of plain character data
    kValueStop = 2, // ends a run of plain attribute value
    kNameStart = 4,
    kName = 8,
    kSpace = 16,
};

constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> table{};
    // Control characters are not XML characters; tab and line feed are, and
    // a carriage return stops a run to be made a line feed.
    for (int c = 0; c < 0x20; ++c)
        table[c] = kTextStop | kValueStop;
    table['\t'] = kSpace | kValueStop;
    table['\n'] = kSpace | kValueStop;
    table['\r'] = kSpace | kTextStop | kValueStop;
    table[' '] = kSpace;
    table['<'] = kTextStop | kValueStop;
    table['&'] = kTextStop | kValueStop;
    table[']'] = kTextStop;
    table['"'] = kValueStop;
    table['\''] = kValueStop;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = kNameStart | kName;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = kNameStart | kName;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = kName;
    table['-'] = kName;
    table['.'] = kName;
    table['_'] = kNameStart | kName;
    table[':'] = kNameStart | kName;
    // Bytes of UTF-8 sequences: the name characters beyond ASCII are not told apart.
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = kNameStart | kName;
    return table;
}

inline constexpr std::array<unsigned char, 256> kClasses = makeClasses();

inline unsigned char classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// The first byte of the given class; the document's terminating NUL is in
// every stop class, so no scan runs past the end.
template <unsigned char Stop>
inline const char* firstOf(const char* p)
{
    for (;;) {
        if (classOf(p[0]) & Stop)
            return p;
        if (classOf(p[1]) & Stop)
            return p + 1;
        if (classOf(p[2]) & Stop)
            return p + 2;
        if (classOf(p[3]) & Stop)
            return p + 3;
        p += 4;
    }
}

// The first byte not of the class; the terminating NUL is in none.
template <unsigned char Class>
inline const char* firstNotOf(const char* p)
{
    for (;;) {
        if (!(classOf(p[0]) & Class))
            return p;
        if (!(classOf(p[1]) & Class))
            return p + 1;
        if (!(classOf(p[2]) & Class))
            return p + 2;
        if (!(classOf(p[3]) & Class))
            return p + 3;
        p += 4;
    }
}

inline const char* nameEnd(const char* p) { return firstNotOf<kName>(p); }

inline const char* spacesEnd(const char* p) { return firstNotOf<kSpace>(p); }

inline std::uint64_t wordAt(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Whether the `size` bytes at a and at b are the same, compared a word at
// a time; both may be read up to a word past `size`.
inline bool sameBytes(const char* a, const char* b, std::size_t size)
{
    for (; size >= 8; a += 8, b += 8, size -= 8)
        if (wordAt(a) != wordAt(b))
            return false;
    if (size == 0)
        return true;
    const std::uint64_t all = ~std::uint64_t{0};
    const std::uint64_t first = std::endian::native == std::endian::little ? all >> (64 - 8 * size)
                                                                           : all << (64 - 8 * size);
    return ((wordAt(a) ^ wordAt(b)) & first) == 0;
}

// Whether the bytes at p begin with `literal`; stops at the first byte
// that differs, so never reads past the terminating NUL.
inline bool startsWith(const char* p, std::string_view literal)
{
    for (const char c : literal)
        if (*p++ != c)
            return false;
    return true;
}

bool isXmlChar(unsigned long code);

// The value of a decimal or, with `hex`, hexadecimal digit; -1 for none.
int digitValue(char c, bool hex);

// Comments, CDATA and processing instructions hold XML characters only.
const char* firstControlCharacter(const char* from, const char* to);

// Line ends as XML reads them: CR LF and a lone CR are each one LF.
void appendWithLineFeeds(std::string& out, const char* from, const char* to);

} // namespace nb::statement::xml_bytes
