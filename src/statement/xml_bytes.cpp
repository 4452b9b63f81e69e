/*
 * Out-of-line helpers for the tokenizer: the code points XML allows, digit values for character
 * references, a search for forbidden control bytes, and line-end normalising.
 */
#include "statement/xml_bytes.h"

#include <algorithm>

namespace nb::statement::xml_bytes {

bool isXmlChar(unsigned long code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char* firstControlCharacter(const char* from, const char* to)
{
    return std::find_if(from, to, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
}

void appendWithLineFeeds(std::string& out, const char* from, const char* to)
{
    for (const char* p = from; p < to; ++p) {
        // A CR followed by LF is dropped, since that LF is copied next; any other CR becomes LF,
        // so "a\r\r\nb" gives "a\n\nb".
        if (*p != '\r')
            out += *p;
        else if (p + 1 == to || p[1] != '\n')
            out += '\n';
    }
}

} // namespace nb::statement::xml_bytes
