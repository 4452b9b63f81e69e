#pragma once

#include "platform/ini_document.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace nb {

// A profile file of the suite: "[section]" lines, "key=value" lines below
// them, ';' comments. Section and key names match without regard to case
// (first occurrence wins); anything missing yields the caller's default.
// The file is read and parsed once and again only when it has changed on
// disk, so other programs' writes are seen at once; ours reach the disk
// before the call returns. A file in UTF-16 with a byte-order mark is read
// as such and written back in UTF-16.
class IniFile {
public:
    // Longest value handed back by readString, in characters.
    static constexpr std::size_t MaxValueLength = MaxIniValueLength;
    // Largest file read; the suite's profile and definition files hold a
    // few kilobytes.
    static constexpr std::size_t MaxFileBytes = 4 * 1024 * 1024;

    explicit IniFile(std::string path);

    const std::string& path() const { return m_path; }

    // As IniDocument reads them. Every read raises IniFileError when the
    // file is there but cannot be read: not a regular file, larger than
    // MaxFileBytes, UTF-16 that does not decode, or a system error.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    bool sectionExists(std::string_view section) const;

    // Replaces the value of the key's first occurrence and leaves every
    // other byte of the file as it was; creates the file, the section
    // (at the end of the file) or the key (at the end of its section).
    // Raises IniFileError when the file cannot be read or written, and
    // std::invalid_argument for names or values that a line (or a UTF-16
    // file) cannot hold.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    // Written as "1" or "0".
    void writeBool(std::string_view section, std::string_view key, bool value);

private:
    struct Content;
    const Content& content() const;

    std::string m_path;
    // The last parse; shared by copies, never changed once made.
    mutable std::shared_ptr<const Content> m_content;
};

} // namespace nb
