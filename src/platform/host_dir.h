#pragma once

#include <string>

namespace nb {

// Folder of the running executable, with a trailing '/'. Every workstation
// file and sibling program is found there. Derived anew at each call.
std::string HostDir();

} // namespace nb
