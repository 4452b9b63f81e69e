#pragma once

#include <filesystem>
#include <string>

namespace nb::setup {

// What the definition Lodmar tells the module's connections.
struct ConnectionDefinition {
    std::string database;
    std::string user;
    std::string password;
};

// Each writer replaces its files in the folder.

// dbxconnections.ini with the definition Lodmar, dbxdrivers.ini with the
// Interbase driver it names.
void writeConnectionDefinitions(const std::filesystem::path& folder, const ConnectionDefinition& definition);
// Power.dat granting every right of the cashing window.
void writeRightsFile(const std::filesystem::path& folder);
// Vantrel.ini with the workstation's user, Vantrel.dat with its department
// and the accounting link switched on.
void writeWorkstationIdentity(const std::filesystem::path& folder);

} // namespace nb::setup
