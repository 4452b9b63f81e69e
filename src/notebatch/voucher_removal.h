#pragma once

#include "data/firebird/query.h"
#include "notebatch/voucher_due.h"

#include <string>
#include <vector>

namespace nb {

// Takes a cashing document's vouchers out of the books: every row of each
// voucher whose lines name the document as their source (its ACC_MAIN lines
// and ACC_MAST header, by the voucher's number), and the document's mark of
// a voucher owed. Runs in the connection's open transaction, so that the
// removal goes with whatever else that transaction writes, or not at all.
class VoucherRemoval {
public:
    explicit VoucherRemoval(fb::Connection& writeConnection);

    // The numbers of the vouchers removed, in order; none when the
    // document had none.
    std::vector<std::string> removeAll(const std::string& documentNo);

private:
    std::vector<std::string> voucherNumbers(const std::string& documentNo);

    fb::Query lookup_;
    fb::Query removeLines_;
    fb::Query removeHeader_;
    VoucherDueTable marks_;
};

} // namespace nb
