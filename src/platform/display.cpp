#include "platform/display.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace nb {

bool displayAvailable()
{
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

bool personCanAnswer()
{
    if (!displayAvailable())
        return false;
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (!chosen || !*chosen)
        return true;
    // "name:options", or several names separated by ';' of which Qt takes
    // the first it can load: the first decides.
    std::string_view platform(chosen);
    platform = platform.substr(0, platform.find_first_of(";:"));
    for (const std::string_view unseen : {"offscreen", "minimal", "minimalegl"})
        if (platform == unseen)
            return false;
    return true;
}

} // namespace nb
