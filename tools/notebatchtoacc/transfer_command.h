#pragma once

#include "clerkmessage/clerk_notice.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace nb {
class TerminationSignals;
}

namespace nb::voucher {

// How the voucher builder ends. The code and the text on the error stream
// are for whoever runs it by hand or from a script; the clerk who started
// it from the cashing window hears of a refusal or failure in Chinese.
enum TransferExit : int {
    kTransferDone = 0,
    kTransferUsage = 1,
    kTransferRefused = 2,       // no such document, or nothing to transfer
    kTransferDatabaseError = 3,
};

// The whole program: `args` are the arguments after the program's name,
// "DOCUMENT T". The settings come from `settingsFolder`; the database from
// the connection definition Lodmar. Every refusal and failure is also told
// to `tellClerk`. A termination signal watched by `signals` cancels the
// database work under way, a wait for a lock included, which then fails
// and rolls back.
int runTransferCommand(const std::vector<std::string>& args, const std::string& settingsFolder,
                       std::ostream& out, std::ostream& err, const ClerkNotice& tellClerk,
                       TerminationSignals* signals = nullptr);

// The title of the clerk's message window.
inline constexpr const char* kTransferTitle = "傳票拋轉";

} // namespace nb::voucher
