#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace nb {

// A write that could not reach the disk; the message names the file.
class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A profile file of the suite: "[section]" lines, "key=value" lines below
// them, ';' comments. Section and key names match without regard to case
// (first occurrence wins); anything missing yields the caller's default.
// Every call goes to the file itself, so other programs' writes are seen
// at once and ours reach the disk before the call returns.
class IniFile {
public:
    // Longest value handed back by readString, in characters.
    static constexpr std::size_t MaxValueLength = 2047;

    explicit IniFile(std::string path);

    const std::string& path() const { return m_path; }

    // The text after '=', blanks around it trimmed, cut to MaxValueLength.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    // Decimal, or hexadecimal after "0x"/"0X", with an optional sign;
    // anything else (or a value out of range) gives the default.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    bool sectionExists(std::string_view section) const;

    // Replaces the value of the key's first occurrence and leaves every
    // other byte of the file as it was; creates the file, the section
    // (at the end of the file) or the key (at the end of its section).
    // Raises IniFileError when the file cannot be written, and
    // std::invalid_argument for names or values that a line cannot hold.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    // Written as "1" or "0".
    void writeBool(std::string_view section, std::string_view key, bool value);

private:
    std::string m_path;
};

} // namespace nb
