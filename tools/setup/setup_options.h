#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nb::setup {

// A command line the tool cannot act on; the text says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SetupOptions {
    std::filesystem::path folder;
    bool demo = false;
    // Number of benchmark documents; none without --scale.
    std::optional<std::int64_t> scale;
    // Candidate notes of the benchmark account; smaller values keep tests quick.
    std::int64_t benchNotes = 10000;
    // Firebird connection string; empty means the embedded file in the folder.
    std::string database;
    std::string user = "SYSDBA";
    // What this run connects with: --password, else ISC_PASSWORD.
    std::string password;
    // Only a password given on the command line is kept in the definition
    // file; one from the environment stays in the environment.
    bool passwordInDefinition = false;
    bool force = false;
};

// Reads an environment variable; empty when unset. Injected so tests need
// not touch the process environment.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;
std::string processEnvironment(const std::string& name);

// The arguments after the program name. Credentials not given on the command
// line come from ISC_USER and ISC_PASSWORD.
SetupOptions parseOptions(const std::vector<std::string>& args,
                          const EnvironmentLookup& environment = processEnvironment);

std::string usageText();

} // namespace nb::setup
