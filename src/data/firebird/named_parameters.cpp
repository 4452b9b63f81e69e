/*
 * Turns ":NAME" parameters into "?" markers in one pass. Quoted literals, quoted names and
 * comments are copied whole, with their bounds taken from sql_text.h, so a colon inside them stays
 * text.
 */
#include "data/firebird/named_parameters.h"

#include "data/firebird/sql_text.h"

#include <cctype>

namespace nb::fb {

namespace {

bool isNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

} // namespace

PositionalStatement toPositional(std::string_view statement)
{
    PositionalStatement result;
    result.text.reserve(statement.size());
    std::size_t i = 0;
    while (i < statement.size()) {
        std::size_t next = i + 1;
        if (opensLiteralOrComment(statement, i)) {
            next = endOfLiteralOrComment(statement, i);
        } else if (statement[i] == ':' && next < statement.size() && isNameCharacter(statement[next])) {
            while (next < statement.size() && isNameCharacter(statement[next]))
                ++next;
            result.names.emplace_back(statement.substr(i + 1, next - i - 1));
            result.text += '?';
            i = next;
            continue;
        }
        result.text.append(statement.substr(i, next - i));
        i = next;
    }
    return result;
}

} // namespace nb::fb
