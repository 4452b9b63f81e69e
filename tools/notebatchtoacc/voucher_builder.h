#pragma once

#include "data/money.h"
#include "notebatchtoacc/voucher_settings.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb::voucher {

// A cashing document that cannot become a voucher; nothing was written,
// except that one with nothing to transfer has lost its earlier vouchers and
// owes none. what() is for the error stream, clerkText() for the clerk.
class TransferRefused : public std::runtime_error {
public:
    enum class Reason { DocumentNotFound, NothingToTransfer, NoCashingDate, NoBankLedgerAccount };

    TransferRefused(Reason reason, const std::string& text, std::string clerkText)
        : std::runtime_error(text), reason_(reason), clerkText_(std::move(clerkText))
    {
    }
    Reason reason() const { return reason_; }
    const std::string& clerkText() const { return clerkText_; }

private:
    Reason reason_;
    std::string clerkText_;
};

// What buildVoucher wrote.
struct BuiltVoucher {
    std::string number;
    std::string memo;
    // ACC_MAIN rows: the bank's debit line and one credit line per note.
    std::size_t lineCount = 0;
    // Debited and credited alike, in local currency.
    Cents total = 0;
    // Numbers of the document's earlier vouchers, now removed.
    std::vector<std::string> replaced;
};

// The kind of source document a cashing document is in ACC_MAIN.SOURCE_FLAG.
inline constexpr const char* kCashingSourceFlag = "T";

// Turns the saved cashing document `documentNo` into a voucher, in one
// transaction of its own on `connection`: the document's earlier vouchers
// go, then an ACC_MAST header and its ACC_MAIN lines are written, and the
// document's mark of a voucher to be built again goes. Each
// ticked note is credited, with its local amount to the cent, to the
// notes-receivable account of `settings`; the bank account's ledger account
// (the header's MAIN_ACCNO) is debited with the sum of those credits, so the
// voucher balances whatever the notes' currencies and fractions of a cent. A transaction that loses a race for a voucher
// number or a row to another writer is retried. Raises TransferRefused for
// a document that cannot be transferred and fb::DatabaseError for a failure
// of the database; either way the database is left as it was.
BuiltVoucher buildVoucher(fb::Connection& connection, const std::string& documentNo,
                          const VoucherSettings& settings);

// The voucher's memo, which names the document and the bank.
std::string voucherMemo(const std::string& documentNo, const std::string& bankName);

} // namespace nb::voucher
