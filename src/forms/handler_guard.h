#pragma once

#include "forms/user_interface.h"
#include "platform/silent_abort.h"

#include <exception>
#include <new>
#include <utility>

namespace nb {

// What the clerk reads when an operation ran out of memory; the readers of
// outside files say which file, this is for whatever else it was.
inline constexpr const char* kOutOfMemoryText =
    "記憶體不足，這個動作沒有完成。請關閉其他程式後再試一次。";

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
    } catch (const std::bad_alloc&) {
        ui.showError(kOutOfMemoryText);
        return false;
    } catch (const std::exception& e) {
        ui.showError(e.what());
        return false;
    }
}

} // namespace nb
