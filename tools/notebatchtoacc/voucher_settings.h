#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace nb::voucher {

// A settings file that holds what cannot be used; the message names the
// file and the key.
class VoucherSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most digits of a ledger code (ACC_MAIN.ACC_NO).
inline constexpr std::size_t kLedgerCodeLength = 20;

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
// a missing file or key, or a blank value, keeps the default. An account
// that is not a ledger code raises VoucherSettingsError.
VoucherSettings readVoucherSettings(const std::string& folder);

} // namespace nb::voucher
