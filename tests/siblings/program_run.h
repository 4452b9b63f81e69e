#pragma once

#include <string>
#include <vector>

namespace nb::test {

struct ProgramRun {
    int exitCode = -1;  // -1 when it crashed or did not finish in time
    std::string out;
    std::string err;
};

enum class Display { Inherited, None };

// Runs a program to its end with this process's environment; with
// Display::None as a script without a display runs it, so that no window
// waits for a clerk.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 60000,
                      Display display = Display::Inherited);

} // namespace nb::test
