/*
 * Decodes a profile file's bytes into text, indexes that text once, and answers each read from the
 * index. The constructor decodes through decodeIniBytes and builds the index over the stored text.
 * Every read starts from the value the index holds for the section and key. Integer and boolean
 * reads go through readString and then parseProfileInteger. That parser's out-of-range signal
 * becomes an IniValueError naming the file, the section and the key.
 */
#include "platform/ini_document.h"

#include "platform/shown_value.h"

#include <charconv>
#include <climits>
#include <optional>

namespace nb {

namespace {

// A whole number too large for an int, by its magnitude.
struct OutOfRange {};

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
    // An empty digit run (a bare "0x" included) or trailing characters such as "12abc" give no
    // number; overflow in from_chars is kept so that it is raised below.
    if (text.empty() || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return std::nullopt;
    // A negative magnitude may reach INT_MAX + 1, so -2147483648 reads while +2147483648 raises.
    const unsigned long long limit = static_cast<unsigned long long>(INT_MAX) + (negative ? 1 : 0);
    if (ec == std::errc::result_out_of_range || magnitude > limit)
        throw OutOfRange{};
    // Negating in long long lets INT_MAX + 1 become INT_MIN without overflowing int.
    return negative ? static_cast<int>(-static_cast<long long>(magnitude)) : static_cast<int>(magnitude);
}

} // namespace

DecodedText decodeIniBytes(std::string bytes, const std::string& name)
{
    std::optional<DecodedText> decoded = decodeText(std::move(bytes));
    if (!decoded)
        throw IniFileError("Cannot read \"" + name + "\": it is not valid UTF-16 text");
    // Text never holds NUL; UTF-16 without its byte-order mark does, and
    // read byte for byte it would give every key's default without a word.
    if (decoded->text.find('\0') != std::string::npos)
        throw IniFileError("Cannot read \"" + name
                           + "\": it holds NUL bytes, so it is not text (UTF-16 needs its byte-order mark)");
    return std::move(*decoded);
}

// m_text is declared before m_index, so the index is built over the stored text rather than the
// moved-from bytes.
IniDocument::IniDocument(std::string bytes, std::string name)
    : m_name(std::move(name)), m_text(decodeIniBytes(std::move(bytes), m_name).text), m_index(m_text)
{
}

std::string IniDocument::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    const auto value = m_index.value(section, key);
    if (!value)
        return std::string(defaultValue);
    return std::string(utf8Prefix(ini::trimmed(*value), MaxIniValueLength));
}

int IniDocument::readInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::string value = readString(section, key);
    try {
        return parseProfileInteger(value).value_or(defaultValue);
    } catch (const OutOfRange&) {
        throw IniValueError("「" + m_name + "」[" + std::string(section) + "] " + std::string(key) + "=" + shownValue(value)
                            + " 超出整數範圍（" + std::to_string(INT_MIN) + " 至 " + std::to_string(INT_MAX)
                            + "），這個設定無法使用；請更正這個值。");
    }
}

bool IniDocument::readBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // A true default passes through as 1; any nonzero number, such as -1 or 0x10, reads as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniDocument::valueIsCut(std::string_view section, std::string_view key) const
{
    const auto value = m_index.value(section, key);
    if (!value)
        return false;
    const std::string_view whole = ini::trimmed(*value);
    return utf8Prefix(whole, MaxIniValueLength).size() != whole.size();
}

bool IniDocument::sectionExists(std::string_view section) const
{
    return m_index.hasSection(section);
}

} // namespace nb
