#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace nb {

// Replaces a file's whole content. A sibling file renamed over it gives
// readers the old or the new file, never half of one; where the folder
// refuses that but the file itself may be written (a shared program folder
// that only its administrator may change), the file is written in place.
// Follows a symbolic link to its file. Returns the error that kept the
// content from the disk, or none.
std::error_code rewriteFile(const std::string& path, std::string_view content);

} // namespace nb
