#include "platform/ini_file.h"

#include "platform/bounded_file.h"
#include "platform/file_rewrite.h"
#include "platform/ini_text.h"
#include "platform/text_encoding.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <optional>
#include <sys/stat.h>

namespace nb {

namespace {

// What tells one version of a file from another without reading it.
struct FileVersion {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileVersion& other) const
    {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
               && same(modified, other.modified) && same(changed, other.changed);
    }
};

// Nothing when the file is there but is not a regular file, or cannot be
// looked at: it is then read (and refused) afresh each time.
std::optional<FileVersion> versionOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional(FileVersion{}) : std::nullopt;
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return FileVersion{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// The file as text: missing reads as empty, anything unreadable raises.
DecodedText readText(const std::string& path)
{
    try {
        std::optional<std::string> bytes = readBoundedFile(path, IniFile::MaxFileBytes);
        if (!bytes)
            return {};
        std::optional<DecodedText> decoded = decodeText(std::move(*bytes));
        if (!decoded)
            throw IniFileError("Cannot read \"" + path + "\": it is not valid UTF-16 text");
        return std::move(*decoded);
    } catch (const FileReadError& e) {
        throw IniFileError(e.what());
    }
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

void requireOneLine(std::string_view text, std::string_view what)
{
    if (text.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("An INI " + std::string(what) + " cannot hold a line break");
}

} // namespace

// The index points into the text, so a Content is made in place and never
// copied or moved.
struct IniFile::Content {
    Content(std::optional<FileVersion> version, std::string text)
        : version(version), text(std::move(text)), index(this->text)
    {
    }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    const std::optional<FileVersion> version;
    const std::string text;
    const ini::IniIndex index;
};

IniFile::IniFile(std::string path)
    : m_path(std::move(path))
{
}

const IniFile::Content& IniFile::content() const
{
    const std::optional<FileVersion> version = versionOf(m_path);
    if (!m_content || !version || m_content->version != version) {
        // Looked at before the read: a change in between reads again next time.
        m_content = std::make_shared<const Content>(version, readText(m_path).text);
    }
    return *m_content;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    const auto value = content().index.value(section, key);
    if (!value)
        return std::string(defaultValue);
    return cutToCharacters(ini::trimmed(*value), MaxValueLength);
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
    return content().index.hasSection(section);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    requireOneLine(section, "section name");
    requireOneLine(key, "key");
    requireOneLine(value, "value");
    if (section.find(']') != std::string_view::npos || ini::trimmed(section) != section)
        throw std::invalid_argument("Invalid INI section name '" + std::string(section) + "'");
    // A key line that began with ';' would read as a comment, with '[' as a section.
    if (key.empty() || key.find('=') != std::string_view::npos || ini::trimmed(key) != key || key.starts_with(';')
        || key.starts_with('['))
        throw std::invalid_argument("Invalid INI key '" + std::string(key) + "'");

    // The file must read completely first; only a missing file counts as
    // empty, or a write could wipe what an unreadable file holds.
    DecodedText current = readText(m_path);
    const std::optional<std::string> bytes
        = encodeText(ini::withValue(std::move(current.text), section, key, value), current.encoding);
    if (!bytes)
        throw std::invalid_argument("\"" + m_path + "\" is a UTF-16 file; the text to write is not valid UTF-8");
    m_content.reset();
    if (const std::error_code error = rewriteFile(m_path, *bytes))
        throw IniFileError("Cannot write \"" + m_path + "\": " + error.message());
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
