/*
 * Turns an existing workstation folder into the connection this run uses: the folder's Lodmar
 * definition, with the run's user and password overriding it, and the engine root and lock folder
 * set for this process.
 */
#include "setup/workstation_database.h"

#include "data/firebird/engine_root.h"
#include "data/firebird/lock_folder.h"
#include "setup/file_output.h"

namespace nb::setup {

namespace fs = std::filesystem;

fb::ConnectionDefinition existingWorkstationDatabase(const fs::path& folder, const SetupOptions& options,
                                                     const std::string& what)
{
    std::error_code ec;
    if (!fs::is_regular_file(folder / "dbxconnections.ini", ec))
        throw SetupError(folder.string() + " holds no workstation (no dbxconnections.ini) whose database could be "
                         + what);
    fb::ConnectionDefinition definition = fb::ConnectionDefinition::loadFrom(folder.string(), "Lodmar");
    // userGiven lets even an empty user name replace the definition's, while an empty password
    // keeps the one in the file.
    if (options.userGiven)
        definition.userName = options.user;
    if (!options.password.empty())
        definition.password = options.password;
    // Shared with the folder's programs, as they open it; Firebird's own
    // tools started from here inherit both.
    fb::useEngineRootIfPresent(folder.string() + "/");
    fb::useLockFolderFor(definition.database);
    return definition;
}

} // namespace nb::setup
