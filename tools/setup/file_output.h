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

// Replaces the file by a new one that only its owner can read or write, from
// its first byte on: for files that hold a password.
void writeOwnerOnlyFile(const std::filesystem::path& path, const std::string& contents);

} // namespace nb::setup
