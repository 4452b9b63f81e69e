#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// "NAME (NoteBatch) VERSION", the line --version prints.
std::string versionLine(std::string_view program);

// Answers a command line that asks about the program: "--help" (or "-h")
// anywhere prints the usage, else "--version" the version line, both on
// `out`. Returns the exit status then (0), and nothing for any other
// command line.
std::optional<int> answerInfoRequest(const std::vector<std::string>& args, std::string_view program,
                                     std::string_view usage, std::ostream& out);

} // namespace nb
