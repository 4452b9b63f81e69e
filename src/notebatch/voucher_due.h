#pragma once

#include "data/firebird/query.h"

#include <string>

namespace nb {

// The table of documents whose voucher must be built again: a row means
// the document was saved with the accounting link on and no voucher made
// since matches it. With a voucher present that voucher is stale; without
// one a voucher is owed. A database made before the table lacks it; there
// the marks are not kept and every question answers "not due".
inline constexpr const char* kVoucherDueTable = "NOTEBATCH_VOUCHER_DUE";

// The marks, read and written on one connection, in its open transaction
// when there is one.
class VoucherDueTable {
public:
    explicit VoucherDueTable(fb::Connection& connection);

    // Whether the database keeps the marks; asked until they are.
    bool kept();
    bool isDue(const std::string& documentNo);
    // Marks the document; one marked already keeps the time it became due.
    void mark(const std::string& documentNo);
    void clear(const std::string& documentNo);

private:
    fb::Connection& connection_;
    bool kept_ = false;
    fb::Query lookup_;
    fb::Query marking_;
    fb::Query clearing_;
};

// What the clerk is told when a document's voucher no longer matches it,
// or was never made.
std::string staleVoucherMessage(const std::string& documentNo);
std::string owedVoucherMessage(const std::string& documentNo);

} // namespace nb
