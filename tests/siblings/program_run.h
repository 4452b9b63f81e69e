#pragma once

#include <string>
#include <vector>

namespace nb::test {

struct ProgramRun {
    int exitCode = -1;  // -1 when it crashed or did not finish in time
    std::string out;
    std::string err;
};

// Runs a program to its end with this process's environment.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 60000);

} // namespace nb::test
