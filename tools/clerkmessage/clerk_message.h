#pragma once

#include "clerkmessage/clerk_notice.h"

#include <string>

namespace nb {

// Shows `text` in a warning window titled `title` and returns once the clerk
// has closed it. A program without a widget application gets one for the
// while. Call only where a display is there to show it on.
void showClerkMessage(const std::string& title, const std::string& text);

// Whether a clerk waits at a screen for the program's word: the cashing
// window started it, and there is a display a person sees (not Qt's
// offscreen or minimal platform). A run from a script or a terminal, or one
// nobody sees, has its error stream and exit code instead, and a window
// there would wait for an OK that nobody gives.
bool clerkIsLooking();

// The notice of a sibling program: the window when clerkIsLooking(),
// nothing otherwise.
ClerkNotice clerkMessageWindow(const std::string& title);

} // namespace nb
