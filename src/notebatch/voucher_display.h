#pragma once

#include <string>

namespace nb {

namespace fb {
class Query;
}

struct Voucher {
    std::string number; // ACC_MAIN.MASTERBILLID, empty when there is none
    std::string memo;   // ACC_MAIN.REMARK
};

// The voucher that the cashing document `documentNo` was turned into: the
// first ACC_MAIN row the server returns for that source, read on `query`,
// which stays open with that result.
Voucher findVoucher(fb::Query& query, const std::string& documentNo);

} // namespace nb
