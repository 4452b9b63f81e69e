#pragma once

#include "data/money.h"

#include <optional>
#include <string>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb {

// What a cashing document's voucher is made of: the header's date, bank
// account and ledger account, and its ticked notes with their customers
// and local amounts. A voucher built from one source matches any document
// with an equal source, whatever else (memos, totals typed) differs.
struct VoucherSource {
    struct Note {
        std::string id;
        std::string customer;
        Cents localAmount = 0;
        bool operator==(const Note&) const = default;
        auto operator<=>(const Note&) const = default;
    };

    std::string billDate;
    std::string accountId;
    std::string accountNo;
    std::string bankName;
    std::string ledgerAccount; // the header's MAIN_ACCNO
    std::vector<Note> notes;   // in the order of their ids

    bool operator==(const VoucherSource&) const = default;
};

// The stored document `documentNo` as its voucher is made of it, read in
// the connection's open transaction (else one of its own); nothing when it
// has no header. With `lockHeader` the header row stays locked until that
// transaction ends, so that no rewrite or deletion of the document can
// come between the reading and what is written from it.
std::optional<VoucherSource> readVoucherSource(fb::Connection& connection, const std::string& documentNo,
                                               bool lockHeader = false);

// Puts the notes in the order of their ids.
void sortNotes(VoucherSource& source);

} // namespace nb
