#include "platform/ini_text.h"

#include "platform/ascii_names.h"

#include <vector>

namespace nb::ini {

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// One line of the text: [begin, contentEnd) is its text without the line
// break, [contentEnd, end) the break itself ("\n", "\r\n" or nothing).
struct LineSpan {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

// Calls `visit` for each line in order until it returns false.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit)
{
    std::size_t pos = text.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
    while (pos < text.size()) {
        const auto newline = text.find('\n', pos);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t contentEnd = newline == std::string_view::npos ? text.size() : newline;
        if (contentEnd > pos && text[contentEnd - 1] == '\r')
            --contentEnd;
        if (!visit(LineSpan{pos, contentEnd, end}))
            return;
        pos = end;
    }
}

std::optional<std::string_view> sectionName(std::string_view line)
{
    const auto t = trimmed(line);
    if (!t.starts_with('['))
        return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimmed(t.substr(1, close - 1));
}

// A line that may hold a key: neither blank nor a comment.
bool holdsKey(std::string_view line)
{
    const auto stripped = trimmed(line);
    return !stripped.empty() && !stripped.starts_with(';');
}

// From after '=' and the blanks following it to the end of the line.
std::size_t valueOffset(std::string_view line, std::size_t equals)
{
    const auto afterEquals = line.find_first_not_of(Blanks, equals + 1);
    return afterEquals == std::string_view::npos ? line.size() : afterEquals;
}

// Where a section and a key stand in a text, for a write.
struct Lookup {
    bool sectionFound = false;
    // Just past the section's last line that is neither blank nor a
    // comment: where a new key goes.
    std::size_t keyInsertAt = 0;
    bool keyInsertNeedsBreak = false;
    bool keyFound = false;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

Lookup lookUp(std::string_view text, std::string_view section, std::string_view key)
{
    Lookup found;
    bool inSection = false;
    forEachLine(text, [&](const LineSpan& line) {
        const auto content = text.substr(line.begin, line.contentEnd - line.begin);
        if (const auto name = sectionName(content)) {
            if (inSection)
                return false;
            if (sameName(*name, section)) {
                found.sectionFound = inSection = true;
                found.keyInsertAt = line.end;
                found.keyInsertNeedsBreak = line.end == line.contentEnd;
            }
            return true;
        }
        if (!inSection || !holdsKey(content))
            return true;
        found.keyInsertAt = line.end;
        found.keyInsertNeedsBreak = line.end == line.contentEnd;
        const auto equals = content.find('=');
        if (equals == std::string_view::npos || !sameName(trimmed(content.substr(0, equals)), key))
            return true;
        found.keyFound = true;
        found.valueBegin = line.begin + valueOffset(content, equals);
        found.valueEnd = line.contentEnd;
        return false;
    });
    return found;
}

std::string_view lineBreakOf(std::string_view text)
{
    const auto newline = text.find('\n');
    return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

bool lastLineHoldsText(std::string_view text)
{
    bool holdsText = false;
    forEachLine(text, [&](const LineSpan& line) {
        holdsText = !trimmed(text.substr(line.begin, line.contentEnd - line.begin)).empty();
        return true;
    });
    return holdsText;
}

} // namespace

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

IniIndex::IniIndex(std::string_view text)
{
    // Null while outside any section or inside a repeated one.
    Keys* current = nullptr;
    forEachLine(text, [&](const LineSpan& line) {
        const auto content = text.substr(line.begin, line.contentEnd - line.begin);
        if (const auto name = sectionName(content)) {
            const auto [entry, isNew] = m_sections.try_emplace(loweredName(*name));
            current = isNew ? &entry->second : nullptr;
            return true;
        }
        if (!current || !holdsKey(content))
            return true;
        const auto equals = content.find('=');
        if (equals != std::string_view::npos)
            current->try_emplace(loweredName(trimmed(content.substr(0, equals))), content.substr(valueOffset(content, equals)));
        return true;
    });
}

bool IniIndex::hasSection(std::string_view section) const
{
    return m_sections.contains(loweredName(section));
}

std::optional<std::string_view> IniIndex::value(std::string_view section, std::string_view key) const
{
    const auto keys = m_sections.find(loweredName(section));
    if (keys == m_sections.end())
        return std::nullopt;
    const auto found = keys->second.find(loweredName(key));
    if (found == keys->second.end())
        return std::nullopt;
    return found->second;
}

std::string withValue(std::string text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view lineBreak = lineBreakOf(text);
    Lookup found = lookUp(text, section, key);
    // A last line ending in a lone '\r' reads as ending before it: complete
    // the break, or a key added after it would join that line.
    if (!found.keyFound && text.ends_with('\r')) {
        text += '\n';
        found = lookUp(text, section, key);
    }
    const std::string keyLine = std::string(key) + "=" + std::string(value);

    if (found.keyFound) {
        text.replace(found.valueBegin, found.valueEnd - found.valueBegin, value);
    } else if (found.sectionFound) {
        std::string insertion = found.keyInsertNeedsBreak ? std::string(lineBreak) : std::string();
        insertion += keyLine;
        insertion += lineBreak;
        text.insert(found.keyInsertAt, insertion);
    } else {
        if (!text.empty() && !text.ends_with('\n'))
            text += lineBreak;
        // A blank line between sections, unless the text already ends with one.
        if (lastLineHoldsText(text))
            text += lineBreak;
        text += "[" + std::string(section) + "]";
        text += lineBreak;
        text += keyLine;
        text += lineBreak;
    }
    return text;
}

} // namespace nb::ini
