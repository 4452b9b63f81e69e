#pragma once

#include <stdexcept>

namespace nb {

// A fault of the program rather than of the data or the database: a call
// made where its rules say it must not be. Nothing has been written when it
// is raised; it goes to the window's default error box, never dressed up as
// a failed transaction.
class ProgrammingError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace nb
