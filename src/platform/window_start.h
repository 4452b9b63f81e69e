#pragma once

#include <string>

namespace nb {

// The cashing window marks each program it starts with this environment
// variable set to "1": a sibling program that finds it knows that a clerk
// pressed a button and looks at the screen, rather than a script or a
// terminal reading its error stream.
inline constexpr const char* kStartedByWindowVariable = "NOTEBATCH_STARTED_BY_WINDOW";

// The mark, as an entry for the environment of a program being started.
std::string windowStartMark();

// Whether the cashing window started this program.
bool startedByCashingWindow();

} // namespace nb
