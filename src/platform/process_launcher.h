#pragma once

#include <string>
#include <vector>

namespace nb {

// Starts `program` (a path; a relative one is taken from the caller's
// current folder, no search path applies) with `args` after its own name,
// in `workingDir` when given, as a process of its own that outlives the
// caller and is never waited for. No shell is involved, so arguments reach
// the program exactly as given. Returns false, without raising, when the
// program could not be started (missing, not executable, bad folder).
bool startDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir = {});

} // namespace nb
