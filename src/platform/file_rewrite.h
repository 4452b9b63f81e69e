#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace nb {

// Replaces a file's whole content. A sibling file renamed over it gives
// readers the old or the new file, never half of one; where the folder
// refuses that but the file itself may be written (a shared program folder
// that only its administrator may change), the file is written in place.
// A symbolic link at the name is replaced by the file, never followed: one
// planted there cannot make us write another file; where the file must be
// written in place, a link there is refused (ELOOP). Returns the error that
// kept the content from the disk, or none.
std::error_code rewriteFile(const std::string& path, std::string_view content);

} // namespace nb
