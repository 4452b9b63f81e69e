#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace nb::test {

// What the worker programs share: they wait for the common start, the file
// "go" in the workstation folder, and write each result as one line.

inline void waitForStart(const std::string& goFile)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(goFile)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("no start signal");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The lines of a message joined by " / ".
inline std::string oneLine(std::string text)
{
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, " / ");
    return text;
}

} // namespace nb::test
