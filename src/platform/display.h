#pragma once

namespace nb {

// Whether a window system (or a chosen Qt platform) is there to show windows on.
bool displayAvailable();

// Whether a window shown here reaches a person who can answer it: a display
// as above, but not Qt's offscreen or minimal platforms, which draw into
// memory where nobody sees them (a window waiting there waits for ever).
bool personCanAnswer();

} // namespace nb
