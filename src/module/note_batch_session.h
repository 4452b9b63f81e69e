#pragma once

#include "forms/search_dialog.h"
#include "notebatch/user_context.h"
#include "platform/clock.h"

#include <string>

namespace nb::ui {
class WindowUserInterface;
}

namespace nb::module {

// What one run of the cashing window works with.
struct SessionEnvironment {
    ui::WindowUserInterface& ui;
    UserContext& user;
    // What the record search remembers between windows.
    SearchState& search;
    std::string hostDir;
    const Clock& clock;
};

struct SessionResult {
    int modalResult = 0;
    // The application was told to quit while the window ran; the host must
    // still hear of it.
    bool endedByQuit = false;
};

// Builds the cashing window with the workstation's date settings, runs its
// create and show handlers, runs it modally and destroys it. A window that cannot be built (no connection
// definition, no database) is reported in the default error box and gives
// result 0. Never throws.
SessionResult runCashingWindow(const SessionEnvironment& environment) noexcept;

} // namespace nb::module
