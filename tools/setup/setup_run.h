#pragma once

#include "setup/setup_options.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace nb::setup {

inline constexpr const char* kDatabaseFileName = "notebatch.fdb";
inline constexpr const char* kEngineRootFolderName = "firebird";

// Called between the steps of a run and now and then inside long ones; it
// raises to stop the run, which then takes back what it made.
using Checkpoint = std::function<void()>;

// The whole tool: the arguments after the program name in, an exit status
// out (0 done, 1 failed, 2 a command line it cannot act on). The summary goes
// to `out`; errors, usage and timings to `err`.
int runSetupCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const EnvironmentLookup& environment = processEnvironment, const Checkpoint& checkpoint = {});

// Makes the workstation folder; on failure takes back what it made and
// raises the error.
void runSetup(const SetupOptions& options, std::ostream& out, std::ostream& err, const Checkpoint& checkpoint = {});

// A database script (schema.sql, change_log.sql) beside the running
// program, else the one in the source tree.
std::filesystem::path findDatabaseScript(const std::string& name);
inline std::filesystem::path findSchemaScript() { return findDatabaseScript("schema.sql"); }

} // namespace nb::setup
