#pragma once

#include <string>

namespace nb::voucher {

// The accounting choices of a workstation's voucher builder, kept in
// NoteBatchToAcc.ini beside the program:
//   [Voucher]
//   NotesReceivableAccount=1141
struct VoucherSettings {
    static constexpr const char* kDefaultNotesReceivableAccount = "1141";

    // The ledger account the cashed notes are credited to.
    std::string notesReceivableAccount = kDefaultNotesReceivableAccount;
};

inline constexpr const char* kVoucherSettingsFile = "NoteBatchToAcc.ini";

// The settings of NoteBatchToAcc.ini in `folder` (with its trailing '/');
// a missing file or key, or a blank value, keeps the default.
VoucherSettings readVoucherSettings(const std::string& folder);

} // namespace nb::voucher
