#pragma once

#include "check/findings.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace nb::check {

// One line per finding, "KIND SUBJECT: TEXT", then the information rows
// under a heading of their own, then the count.
void printText(const CheckReport& report, std::ostream& out);

// The same as a JSON object for scripts:
// {"database": ..., "agree": BOOL, "findings": [{"kind", "subject", "text"}...], "information": [...]}
void printJson(const CheckReport& report, std::ostream& out);

// {"error": REASON}, for a check that could not be made.
void printJsonError(std::string_view reason, std::ostream& out);

// `text` as a JSON string, quotes included.
std::string jsonString(std::string_view text);

} // namespace nb::check
