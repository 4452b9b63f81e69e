#include "platform/ini_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nb {

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// One line of the file: [begin, contentEnd) is its text without the line
// break, [contentEnd, end) the break itself ("\n", "\r\n" or nothing).
struct LineSpan {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

std::vector<LineSpan> splitLines(std::string_view text)
{
    std::vector<LineSpan> lines;
    std::size_t pos = text.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
    while (pos < text.size()) {
        const auto newline = text.find('\n', pos);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t contentEnd = newline == std::string_view::npos ? text.size() : newline;
        if (contentEnd > pos && text[contentEnd - 1] == '\r')
            --contentEnd;
        lines.push_back({pos, contentEnd, end});
        pos = end;
    }
    return lines;
}

bool isBlank(std::string_view text, const LineSpan& line)
{
    return trimmed(text.substr(line.begin, line.contentEnd - line.begin)).empty();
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

// Where a section and a key stand in the file's text.
struct Lookup {
    bool sectionFound = false;
    // Just past the section's last line that is neither blank nor a
    // comment: where a new key goes.
    std::size_t keyInsertAt = 0;
    bool keyInsertNeedsBreak = false;
    bool keyFound = false;
    // The raw value region of the key's line, from after '=' and the
    // blanks following it to the end of the line's text.
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

Lookup lookUp(std::string_view text, std::string_view section, std::string_view key)
{
    Lookup found;
    bool inSection = false;
    for (const LineSpan& line : splitLines(text)) {
        const auto content = text.substr(line.begin, line.contentEnd - line.begin);
        if (const auto name = sectionName(content)) {
            if (inSection)
                break;
            if (sameName(*name, section)) {
                found.sectionFound = inSection = true;
                found.keyInsertAt = line.end;
                found.keyInsertNeedsBreak = line.end == line.contentEnd;
            }
            continue;
        }
        if (!inSection)
            continue;
        const auto stripped = trimmed(content);
        if (stripped.empty() || stripped.starts_with(';'))
            continue;
        found.keyInsertAt = line.end;
        found.keyInsertNeedsBreak = line.end == line.contentEnd;
        const auto equals = content.find('=');
        if (equals == std::string_view::npos || !sameName(trimmed(content.substr(0, equals)), key))
            continue;
        found.keyFound = true;
        const auto afterEquals = content.find_first_not_of(Blanks, equals + 1);
        found.valueBegin = line.begin + (afterEquals == std::string_view::npos ? content.size() : afterEquals);
        found.valueEnd = line.contentEnd;
        return found;
    }
    return found;
}

[[noreturn]] void throwWriteError(const std::string& path, int error)
{
    throw IniFileError("Cannot write \"" + path + "\": " + std::strerror(error));
}

// Missing or unreadable files read as empty, as a profile file does.
std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Before a write the file must read completely; only a missing file counts
// as empty, or a write could wipe what an unreadable file holds.
std::string readFileForUpdate(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        throwWriteError(path, errno);
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            throwWriteError(path, error);
        }
    }
    ::close(fd);
    return content;
}

std::string cutToCharacters(std::string_view text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && ++characters > maxCharacters)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::optional<int> parseProfileInteger(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    unsigned long long magnitude = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, magnitude, base);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    if (negative) {
        if (magnitude > static_cast<unsigned long long>(INT_MAX) + 1)
            return std::nullopt;
        return static_cast<int>(-static_cast<long long>(magnitude));
    }
    if (magnitude > static_cast<unsigned long long>(INT_MAX))
        return std::nullopt;
    return static_cast<int>(magnitude);
}

// Writes a sibling file and renames it over the target, so a reader sees
// either the old or the new file, never a half-written one.
void replaceFileContent(const std::string& path, std::string_view content)
{
    // Renaming over a symbolic link would replace the link, not its file.
    std::filesystem::path target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code ec;
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec)
            throwWriteError(path, ec.value());
    }

    struct stat existing {};
    const bool existed = ::stat(target.c_str(), &existing) == 0;

    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tempPath = target.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100))
            throwWriteError(path, errno);
    }
    if (existed)
        ::fchmod(fd, existing.st_mode & 07777);

    int error = 0;
    for (std::size_t written = 0; written < content.size() && error == 0;) {
        const auto n = ::write(fd, content.data() + written, content.size() - written);
        if (n >= 0)
            written += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            error = errno;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempPath.c_str());
        throwWriteError(path, error);
    }
}

std::string_view lineBreakOf(std::string_view text)
{
    const auto newline = text.find('\n');
    return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

void requireOneLine(std::string_view text, std::string_view what)
{
    if (text.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("An INI " + std::string(what) + " cannot hold a line break");
}

} // namespace

IniFile::IniFile(std::string path)
    : m_path(std::move(path))
{
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    const std::string text = readWholeFile(m_path);
    const Lookup found = lookUp(text, section, key);
    if (!found.keyFound)
        return std::string(defaultValue);
    const std::string_view value(text.data() + found.valueBegin, found.valueEnd - found.valueBegin);
    return cutToCharacters(trimmed(value), MaxValueLength);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    return parseProfileInteger(readString(section, key)).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(std::string_view section) const
{
    return lookUp(readWholeFile(m_path), section, {}).sectionFound;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    requireOneLine(section, "section name");
    requireOneLine(key, "key");
    requireOneLine(value, "value");
    if (section.find(']') != std::string_view::npos || trimmed(section) != section)
        throw std::invalid_argument("Invalid INI section name '" + std::string(section) + "'");
    if (key.empty() || key.find('=') != std::string_view::npos || trimmed(key) != key || key.starts_with(';'))
        throw std::invalid_argument("Invalid INI key '" + std::string(key) + "'");

    std::string text = readFileForUpdate(m_path);
    const std::string_view lineBreak = lineBreakOf(text);
    const Lookup found = lookUp(text, section, key);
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
        // A blank line between sections, unless the file already ends with one.
        const auto lines = splitLines(text);
        if (!lines.empty() && !isBlank(text, lines.back()))
            text += lineBreak;
        text += "[" + std::string(section) + "]";
        text += lineBreak;
        text += keyLine;
        text += lineBreak;
    }
    replaceFileContent(m_path, text);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

} // namespace nb
