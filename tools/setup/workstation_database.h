#pragma once

#include "data/firebird/connection_definition.h"
#include "setup/setup_options.h"

#include <filesystem>
#include <string>

namespace nb::setup {

// The database of the existing workstation `folder`, as its definition
// Lodmar names it, with the user and password this run was given in place
// of the definition's. For an embedded database, this process then opens it
// as the folder's programs do: in the folder's engine root, with the lock
// folder beside the database. `what` ends the refusal of a folder that is no
// workstation: "... whose database could be <what>".
fb::ConnectionDefinition existingWorkstationDatabase(const std::filesystem::path& folder, const SetupOptions& options,
                                                     const std::string& what);

} // namespace nb::setup
