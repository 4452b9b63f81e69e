#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nb {

// Bytes that do not read in the encoding they were taken for; offset() is
// where the first such byte lies.
class TextConversionError : public std::runtime_error {
public:
    TextConversionError(const std::string& what, std::size_t offset) : std::runtime_error(what), offset_(offset) {}
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// `bytes` converted from the encoding `from` to `to`, both named as the
// system's iconv names them ("CP950", "BIG5", "UTF-8"). Raises
// std::invalid_argument for an encoding iconv does not know, and
// TextConversionError for bytes that do not convert.
std::string convertEncoding(std::string_view bytes, const std::string& from, const std::string& to);

} // namespace nb
