#pragma once

#include <string>

namespace nb::setup {

// Asks at the terminal, twice and without showing it, for the password of
// a new user. Raises SetupError when there is no terminal to ask at, or
// when the two differ or are empty.
std::string askNewPassword(const std::string& user);

} // namespace nb::setup
