#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nb::voucher {

// How the voucher builder ends; the cashing window does not wait for it, so
// the code and the text on the error stream are for whoever runs it by hand
// or from a script.
enum TransferExit : int {
    kTransferDone = 0,
    kTransferUsage = 1,
    kTransferRefused = 2,       // no such document, or nothing to transfer
    kTransferDatabaseError = 3,
};

// The whole program: `args` are the arguments after the program's name,
// "DOCUMENT T". The settings come from `settingsFolder`; the database from
// the connection definition Lodmar.
int runTransferCommand(const std::vector<std::string>& args, const std::string& settingsFolder,
                       std::ostream& out, std::ostream& err);

} // namespace nb::voucher
