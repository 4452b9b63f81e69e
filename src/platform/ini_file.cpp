#include "platform/ini_file.h"

#include "platform/bounded_file.h"
#include "platform/file_rewrite.h"
#include "platform/ini_text.h"
#include "platform/text_encoding.h"

#include <cerrno>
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

// The file's bytes: missing reads as empty, anything unreadable raises.
std::string readBytes(const std::string& path)
{
    try {
        return readBoundedFile(path, IniFile::MaxFileBytes).value_or(std::string());
    } catch (const FileReadError& e) {
        throw IniFileError(e.what());
    }
}

void requireOneLine(std::string_view text, std::string_view what)
{
    if (text.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("An INI " + std::string(what) + " cannot hold a line break");
}

} // namespace

struct IniFile::Content {
    Content(std::optional<FileVersion> version, std::string bytes, const std::string& path)
        : version(version), document(std::move(bytes), path)
    {
    }

    const std::optional<FileVersion> version;
    const IniDocument document;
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
        m_content = std::make_shared<const Content>(version, readBytes(m_path), m_path);
    }
    return *m_content;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    return content().document.readString(section, key, defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    return content().document.readInteger(section, key, defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return content().document.readBool(section, key, defaultValue);
}

bool IniFile::sectionExists(std::string_view section) const
{
    return content().document.sectionExists(section);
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
    DecodedText current = decodeIniBytes(readBytes(m_path), m_path);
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
