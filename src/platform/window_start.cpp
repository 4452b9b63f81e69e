/*
 * Builds the environment mark the cashing window sets on programs it starts, and checks for it.
 */
#include "platform/window_start.h"

#include <cstdlib>
#include <string_view>

namespace nb {

std::string windowStartMark()
{
    return std::string(kStartedByWindowVariable) + "=1";
}

bool startedByCashingWindow()
{
    const char* value = std::getenv(kStartedByWindowVariable);
    return value && std::string_view(value) == "1";
}

} // namespace nb
