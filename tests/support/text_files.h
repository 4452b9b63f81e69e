#pragma once

#include <string>
#include <string_view>

namespace nb::test {

// Whole-file reads and writes for test fixtures; both raise on failure.
void writeTextFile(const std::string& path, std::string_view text);
std::string readTextFile(const std::string& path);

} // namespace nb::test
