#pragma once

#include "forms/user_interface.h"
#include "platform/silent_abort.h"

#include <exception>
#include <utility>

namespace nb {

// Runs one event handler the way the window contains errors: a silent abort
// ends it quietly, any other error goes to the default error box. Returns
// whether the handler completed.
template <typename Handler>
bool runGuarded(UserInterface& ui, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        ui.showError(e.what());
        return false;
    }
}

} // namespace nb
