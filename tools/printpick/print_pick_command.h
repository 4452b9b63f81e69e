#pragma once

#include "clerkmessage/clerk_notice.h"

#include <string>
#include <variant>
#include <vector>

namespace nb {
class TerminationSignals;
}

namespace nb::printpick {

// How the print program ends; the cashing window does not wait for it.
enum PrintPickExit : int {
    kPrintDone = 0,
    kPrintUsage = 1,
    kPrintNotFound = 2,
    kPrintDatabaseError = 3,
    kPrintAlreadyRunning = 4,
    kPrintPdfFailed = 5,
};

// Held while the program runs; the cashing window starts no second one.
inline constexpr const char* kPrintPickLockName = "TFormPrintPick";
// The one form this program prints.
inline constexpr const char* kCashingFormName = "FormNoteBatch";
// The title of the clerk's message windows.
inline constexpr const char* kPrintPickTitle = "應收票據批次兌現";

struct PrintPickOptions {
    std::string form;
    std::string documentNo;
    std::string pdfPath;  // empty: show the preview window
};

// "FORM DOCUMENT [--pdf FILE]"; the cashing window passes an empty document
// number when it has no document, and a missing one counts the same. The
// options, or why the command line is refused.
std::variant<PrintPickOptions, std::string> parsePrintPickArgs(const std::vector<std::string>& args);

// The whole program, given main's arguments. Without --pdf, a refusal or
// failure is also told to the clerk through `notice`, by default the message
// window where a clerk looks (clerkIsLooking); a caller that runs a widget
// application already lends it. With `termination`, its signal closes the
// preview, or keeps it from opening.
int runPrintPick(int argc, char** argv, TerminationSignals* termination = nullptr, ClerkNotice notice = {});

} // namespace nb::printpick
