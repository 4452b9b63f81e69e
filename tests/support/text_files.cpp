/*
 * Reads or writes a whole file in binary mode, throwing std::runtime_error when it cannot be
 * opened or written.
 */
#include "support/text_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nb::test {

void writeTextFile(const std::string& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The flush result reflects the stream's state, which also records a failed open or write.
    if (!out.flush())
        throw std::runtime_error("Cannot write " + path);
}

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace nb::test
