#pragma once

#include <stdexcept>
#include <string>

namespace nb {

// An error of the data layer. The text already starts with the dataset's
// name and ": ", as the default error box shows it.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace nb
