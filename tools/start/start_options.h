#pragma once

#include "setup/setup_options.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nb::start {

struct StartOptions {
    // The workstation folder the window opens on.
    std::filesystem::path workstation;
    // The folder is a demo workstation: made with the demo data when new.
    bool demo = false;
};

// The arguments after the program name. The folder is --workstation DIR,
// else NOTEBATCH_WORKSTATION, else the user's own one in the per-user data
// folder: $XDG_DATA_HOME/notebatch/workstation, by default under
// ~/.local/share. With --demo and no --workstation, the demo has a folder of
// its own beside that one, named after it with "-demo", so that the demo
// data never mixes with the user's books. Raises setup::UsageError when no
// folder can be told.
StartOptions parseStartOptions(const std::vector<std::string>& args, const setup::EnvironmentLookup& environment);

std::string startUsageText();

} // namespace nb::start
