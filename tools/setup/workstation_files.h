#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nb::setup {

// What the definition Lodmar tells the module's connections.
struct ConnectionDefinition {
    std::string database;
    std::string user;
    std::string password;
};

// Each writer replaces its files in the folder and returns the paths written.

// dbxconnections.ini with the definition Lodmar, dbxdrivers.ini with the
// Interbase driver it names.
std::vector<std::filesystem::path> writeConnectionDefinitions(const std::filesystem::path& folder,
                                                              const ConnectionDefinition& definition);
// Power.dat granting every right of the cashing window.
std::vector<std::filesystem::path> writeRightsFile(const std::filesystem::path& folder);
// Vantrel.ini with the workstation's user, Vantrel.dat with its department
// and the accounting link switched on.
std::vector<std::filesystem::path> writeWorkstationIdentity(const std::filesystem::path& folder);

} // namespace nb::setup
