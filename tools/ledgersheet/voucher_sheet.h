#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb::ledger {

struct VoucherSheetLine {
    std::int64_t lineNo = 0;
    std::string account;  // ACC_NO
    double debit = 0;
    double credit = 0;
    std::string memo;
};

// A voucher as the viewer shows it: its ACC_MAST header and ACC_MAIN lines.
struct VoucherSheet {
    std::string number;
    std::string date;
    std::string memo;
    std::string sourceId;
    double totalDebit = 0;
    double totalCredit = 0;
    std::vector<VoucherSheetLine> lines;
};

// Where the cashing window leaves the number of the voucher to show.
inline constexpr const char* kHandOverFile = "public.ini";

// The voucher number in public.ini of `folder` (with its trailing '/'):
// section "ACCBILL", key "MASTERBILLID"; empty when there is none.
std::string voucherNumberToShow(const std::string& folder);

// The voucher `number` in line order, or nothing when neither ACC_MAST nor
// ACC_MAIN holds it. A voucher whose ACC_MAST row is missing (other parts of
// the suite may write lines only) takes its date and memo from its first
// line and its totals from its lines.
std::optional<VoucherSheet> readVoucherSheet(fb::Connection& connection, const std::string& number);

} // namespace nb::ledger
