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
    // Benchmark documents without their lines: a long history made quickly
    // for the benchmarks that read headers only.
    bool headersOnly = false;
    // Firebird connection string; empty means the embedded file in the folder.
    std::string database;
    // Make the database named by --database rather than attach to it.
    bool createDatabase = false;
    std::string user = "SYSDBA";
    // --user or ISC_USER named the user; else a workstation's definition may.
    bool userGiven = false;
    // What this run connects with: ISC_PASSWORD, else --password.
    std::string password;
    // Only a password given on the command line is kept in the definition
    // file; one from the environment stays in the environment.
    bool passwordInDefinition = false;
    bool force = false;
    // Change the database of the workstation DIR to this version's schema;
    // nothing else is made or written.
    bool upgradeDatabase = false;
    // Copy the database of the workstation DIR into this file with gbak.
    std::filesystem::path backupFile;
    // Make the database of the workstation DIR again from this backup ...
    std::filesystem::path restoreFile;
    // ... replacing an existing one.
    bool replace = false;
    // A clerk of the database of the workstation DIR: made, or given other
    // rights (--rights, names of the rights file's operations), or removed.
    std::string clerk;
    std::optional<std::vector<std::string>> clerkRights;
    bool removeClerk = false;
    // List the clerks of that database with their rights.
    bool listClerks = false;
    // A new clerk's password on a server, from ISC_PASSWORD_NEW; empty
    // means it is asked for at the terminal.
    std::string newClerkPassword;

    // A workstation on a database that exists already only gets its files.
    bool createsDatabase() const { return database.empty() || createDatabase; }
};

// Reads an environment variable; empty when unset. Injected so tests need
// not touch the process environment.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;
std::string processEnvironment(const std::string& name);

// The arguments after the program name. Credentials not given on the command
// line come from ISC_USER and ISC_PASSWORD; a password both in ISC_PASSWORD
// and on the command line is refused rather than one of them ignored.
SetupOptions parseOptions(const std::vector<std::string>& args,
                          const EnvironmentLookup& environment = processEnvironment);

std::string usageText();

} // namespace nb::setup
