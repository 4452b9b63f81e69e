/*
 * Finds where quoted literals, quoted names and comments in SQL text end, so that a scanner can
 * step over each one whole. opensLiteralOrComment says whether one starts at a position, and
 * endOfLiteralOrComment, called only where one starts, picks the comment rule or the quote rule.
 */
#include "data/firebird/sql_text.h"

#include <strings.h>

namespace nb::fb {

namespace {

// Starts on the opening quote. A doubled quote steps over both characters: in 'it''s' the scan
// skips from index 3 to 5 and returns 7. An unclosed literal runs to the end of the text.
std::size_t endOfQuoted(std::string_view text, std::size_t at)
{
    const char quote = text[at];
    std::size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

std::size_t endOfComment(std::string_view text, std::size_t at)
{
    if (text[at] == '-') {
        const auto lineEnd = text.find('\n', at);
        return lineEnd == std::string_view::npos ? text.size() : lineEnd;
    }
    const auto close = text.find("*/", at + 2);
    return close == std::string_view::npos ? text.size() : close + 2;
}

} // namespace

bool opensComment(std::string_view text, std::size_t at)
{
    // A lone last character cannot open a two-character comment.
    if (at + 1 >= text.size())
        return false;
    return (text[at] == '-' && text[at + 1] == '-') || (text[at] == '/' && text[at + 1] == '*');
}

bool opensLiteralOrComment(std::string_view text, std::size_t at)
{
    return text[at] == '\'' || text[at] == '"' || opensComment(text, at);
}

std::size_t endOfLiteralOrComment(std::string_view text, std::size_t at)
{
    return opensComment(text, at) ? endOfComment(text, at) : endOfQuoted(text, at);
}

} // namespace nb::fb
