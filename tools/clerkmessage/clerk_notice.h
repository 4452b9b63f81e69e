#pragma once

#include <functional>
#include <string>

namespace nb {

// Tells the clerk why a sibling program refused or failed, in Chinese. The
// programs also write why to their error stream and end with a code, for
// scripts; the clerk who pressed a button sees neither.
using ClerkNotice = std::function<void(const std::string& text)>;

} // namespace nb
