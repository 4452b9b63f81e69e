#include "platform/shown_value.h"

#include "platform/text_encoding.h"

namespace nb {

std::string shownValue(std::string_view value)
{
    const std::string_view shown = utf8Prefix(value, kShownValueLength);
    if (shown.size() == value.size())
        return std::string(value);
    return std::string(shown) + "…";
}

} // namespace nb
