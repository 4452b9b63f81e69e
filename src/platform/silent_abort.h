#pragma once

#include <exception>

namespace nb {

// Raised by a rule that vetoes an operation after telling the user why;
// the window layer swallows it without an error box.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace nb
