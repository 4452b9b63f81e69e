#include "notebatchtoacc/voucher_settings.h"

#include "platform/ini_file.h"
#include "platform/shown_value.h"

#include <algorithm>

namespace nb::voucher {

namespace {

// As the chart of accounts numbers them ("1141", "111301"), no longer than
// ACC_MAIN.ACC_NO holds.
bool isLedgerCode(const std::string& text)
{
    return !text.empty() && text.size() <= kLedgerCodeLength
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

VoucherSettings readVoucherSettings(const std::string& folder)
{
    const IniFile ini(folder + kVoucherSettingsFile);
    VoucherSettings settings;
    const std::string account = ini.readString("Voucher", "NotesReceivableAccount");
    if (account.empty())
        return settings;
    // Every credit of every voucher goes there: anything else would be
    // booked without a word to an account the books do not have.
    if (!isLedgerCode(account))
        throw VoucherSettingsError("\"" + ini.path() + "\" [Voucher] NotesReceivableAccount: '" + shownValue(account)
                                   + "' is not a ledger code (1 to " + std::to_string(kLedgerCodeLength)
                                   + " digits)");
    settings.notesReceivableAccount = account;
    return settings;
}

} // namespace nb::voucher
