#pragma once

#include "platform/ini_text.h"
#include "platform/text_encoding.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nb {

// A file that could not be read or written; the message names the file.
class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A whole number in the file beyond what a setting can hold; the message
// names the file, the section and the key.
class IniValueError : public IniFileError {
public:
    using IniFileError::IniFileError;
};

// Longest value handed back by a read, in characters.
inline constexpr std::size_t MaxIniValueLength = 2047;

// The bytes of a profile file, decoded and indexed once: all the reading
// of INI text happens here, in memory; IniFile only fetches the bytes.
// A document is made in place and never copied or moved, since its index
// points into its text.
class IniDocument {
public:
    // UTF-16 with a byte-order mark is decoded; anything else is taken byte
    // for byte. Raises IniFileError naming `name` for UTF-16 that does not
    // decode and for text holding a NUL byte.
    IniDocument(std::string bytes, std::string name);
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    const std::string& name() const { return m_name; }

    // The text after '=', blanks around it trimmed, cut to MaxIniValueLength.
    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue = {}) const;
    // Decimal, or hexadecimal after "0x"/"0X", with an optional sign;
    // anything else gives the default. A whole number beyond the range of
    // int raises IniValueError: read as the default, 4294967297 would turn
    // a setting off without a word.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    bool sectionExists(std::string_view section) const;
    // Whether the key's value is longer than a read hands back.
    bool valueIsCut(std::string_view section, std::string_view key) const;

private:
    const std::string m_name;
    const std::string m_text;
    const ini::IniIndex m_index;
};

// The text of a profile file's bytes and how they were encoded; raises
// IniFileError naming `name` as IniDocument does.
DecodedText decodeIniBytes(std::string bytes, const std::string& name);

} // namespace nb
