#pragma once

#include "clerkmessage/clerk_notice.h"

#include <string>

namespace nb {

// Shows `text` in a warning window titled `title` and returns once the clerk
// has closed it. A program without a widget application gets one for the
// while. Call only where a display is there to show it on.
void showClerkMessage(const std::string& title, const std::string& text);

// The notice a program started from the cashing window uses: the window
// when there is a display, nothing for a run without one.
ClerkNotice clerkMessageWindow(const std::string& title);

} // namespace nb
