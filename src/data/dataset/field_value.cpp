/*
 * Converts a value to the form that a field of the given definition stores. Null passes through
 * unchanged; otherwise the field's type picks the conversion.
 */
#include "data/dataset/field_value.h"

#include "data/dataset/row_store.h"
#include "platform/text_encoding.h"

#include <limits>
#include <string>

namespace nb::detail {

namespace {

bool isBlank(const std::string& text)
{
    // Empty text counts as blank too, so both "" and "  " become null for number fields.
    return text.find_first_not_of(" \t") == std::string::npos;
}

Value toText(const FieldDef& def, const Value& value)
{
    std::string text = valueToText(value);
    // With size 3, "abcdef" becomes "abc"; the cut counts UTF-8 characters, not bytes.
    if (def.size > 0)
        text.resize(utf8Prefix(text, static_cast<std::size_t>(def.size)).size());
    if (text.empty())
        return {};
    return text;
}

Value toFloat(const Value& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (isBlank(*text))
            return {};
        return parseFloat(*text);
    }
    return valueToDouble(value);
}

Value toInteger(const Value& value)
{
    if (const auto* text = std::get_if<std::string>(&value); text && isBlank(*text))
        return {};
    const std::int64_t n = valueToInteger(value);
    // Integer fields keep to the 32-bit range even though the value is held as int64, so
    // 3000000000 throws here.
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        throw ConversionError("'" + std::to_string(n) + "' is not a valid integer value");
    return n;
}

} // namespace

Value toFieldValue(const FieldDef& def, const Value& value)
{
    if (isNull(value))
        return {};
    switch (def.type) {
    case FieldType::Text:
        return toText(def, value);
    case FieldType::Float:
        return toFloat(value);
    case FieldType::Integer:
        return toInteger(value);
    }
    return {};
}

} // namespace nb::detail
