#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace nb {

// A workstation file that is there but may not or cannot be read; the
// message names the file and says why.
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole content of a workstation file, read only when it is a regular
// file of at most maxBytes: a FIFO, a device, a folder or an oversized file
// raises FileReadError at once instead of blocking or filling memory. A file
// that does not exist gives no content; the caller decides what that means.
std::optional<std::string> readBoundedFile(const std::string& path, std::size_t maxBytes);

} // namespace nb
