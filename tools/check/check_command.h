#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nb::check {

// How the check ends, for whoever runs it from a script.
enum CheckExit : int {
    kBooksAgree = 0,
    kBooksDisagree = 1,   // at least one finding
    kCheckImpossible = 2, // no workstation, no database, a usage error: the reason is on the error stream
};

// The whole program: `args` are the arguments after its name,
// "[WORKSTATION_DIR] [--json]". Without a folder it checks the workstation
// it lives in, as the other programs of the folder find their database.
int runBooksCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace nb::check
