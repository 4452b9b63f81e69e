#pragma once

#include "setup/setup_options.h"

#include <filesystem>
#include <iosfwd>

namespace nb::setup {

// --clerk NAME --rights LIST, --clerk NAME --remove and --clerks on the
// database of the workstation `folder`, as the administrator the run's
// credentials name. Nothing in the folder is written.
void runClerkCommand(const std::filesystem::path& folder, const SetupOptions& options, std::ostream& out);

} // namespace nb::setup
