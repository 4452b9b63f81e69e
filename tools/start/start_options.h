#pragma once

#include "setup/setup_options.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nb::start {

struct StartOptions {
    // The workstation folder the window opens on.
    std::filesystem::path workstation;
    // Fill a workstation made by this start with the demo data.
    bool demo = false;
    // Say in a message window where a new workstation was made (it is
    // always said on standard output too).
    bool notice = true;
};

// The arguments after the program name. The folder is --workstation DIR,
// else NOTEBATCH_WORKSTATION, else the user's own one in the per-user data
// folder: $XDG_DATA_HOME/notebatch/workstation, by default under
// ~/.local/share. Raises setup::UsageError when none can be told.
StartOptions parseStartOptions(const std::vector<std::string>& args, const setup::EnvironmentLookup& environment);

std::string startUsageText();

} // namespace nb::start
