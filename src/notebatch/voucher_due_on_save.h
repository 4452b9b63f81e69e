#pragma once

#include "data/firebird/query.h"
#include "notebatch/voucher_due.h"
#include "notebatch/voucher_source.h"
#include "platform/date_settings.h"

#include <string>

namespace nb {

class DataSet;

// The voucher link's share of a save made with the link on. Inside the
// save's transaction, before the document is rewritten, it marks the
// document's voucher as to be built again when the document is new, has no
// voucher, or changed in what its voucher is made of. A memo-only edit of a
// document whose voucher is current marks nothing; a mark already there
// stays. A document with no ticked note and no voucher owes none.
class VoucherDueOnSave {
public:
    VoucherDueOnSave(fb::Connection& writeConnection, const DateSettings& settings);

    void record(const DataSet& header, const DataSet& lines, bool isNew);
    // A deleted document owes no voucher; in the deletion's transaction.
    void forget(const std::string& documentNo) { table_.clear(documentNo); }
    bool kept() { return table_.kept(); }

private:
    bool hasVoucher(const std::string& documentNo);

    fb::Connection& connection_;
    const DateSettings& settings_;
    VoucherDueTable table_;
    fb::Query voucherLookup_;
};

// What the voucher of the document in memory would be made of: the
// header's current record and the ticked lines, as the save stores them.
VoucherSource voucherSourceOf(const DataSet& header, const DataSet& lines, const DateSettings& settings);

} // namespace nb
