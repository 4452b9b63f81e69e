#pragma once

namespace nb {

// Whether a window system (or a chosen Qt platform) is there to show windows on.
bool displayAvailable();

} // namespace nb
