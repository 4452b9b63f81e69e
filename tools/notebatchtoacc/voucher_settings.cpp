#include "notebatchtoacc/voucher_settings.h"

#include "platform/ini_file.h"

namespace nb::voucher {

VoucherSettings readVoucherSettings(const std::string& folder)
{
    const IniFile ini(folder + kVoucherSettingsFile);
    VoucherSettings settings;
    const std::string account = ini.readString("Voucher", "NotesReceivableAccount");
    if (!account.empty())
        settings.notesReceivableAccount = account;
    return settings;
}

} // namespace nb::voucher
