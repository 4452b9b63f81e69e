#pragma once

#include "setup/setup_run.h"

#include <string>
#include <utility>
#include <vector>

namespace nb::setup {

// What one run of a Firebird command-line tool (gbak, gfix) gave.
struct ToolRun {
    int status = -1;  // its exit status; -1 when it ended by a signal
    std::string output;  // standard output and standard error together
};

// Runs `tool` (gbak, gfix: found on the PATH; a path runs as it is) with
// `args` after its name and `environment` added to ours, and waits for it.
// No shell is involved. The checkpoint is called while it runs: what it
// raises ends the tool first.
// Raises SetupError when the tool cannot be started at all.
ToolRun runFirebirdTool(const std::string& tool, const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& environment,
                        const Checkpoint& checkpoint);

} // namespace nb::setup
