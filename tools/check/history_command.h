#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nb::check {

// Whether the arguments ask for a document's change log, not the check.
bool asksForHistory(const std::vector<std::string>& args);

// "[WORKSTATION_DIR] --history DOCUMENT": prints the change log of the
// document, newest first, one entry a line with tabs between when, the
// engine's user, the suite's user, the client's address and what changed,
// as the window's 變更紀錄 shows it. Exit status 0, or 2 with the reason
// on `err` when the log cannot be read.
int runHistoryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace nb::check
