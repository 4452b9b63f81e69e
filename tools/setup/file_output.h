#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace nb::setup {

// A file or folder of the workstation that could not be made.
class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the file's contents; SetupError naming the file when it fails.
void writeFileContents(const std::filesystem::path& path, const std::string& contents);

} // namespace nb::setup
