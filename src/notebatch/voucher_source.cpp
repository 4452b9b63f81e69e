/*
 * Reads a stored cashing document and keeps only what its voucher is built from. Each line's local
 * amount is converted to cents, and the notes are ordered, so two sources compare equal whatever
 * order their lines were stored in.
 */
#include "notebatch/voucher_source.h"

#include "notebatch/stored_document.h"

#include <algorithm>

namespace nb {

std::optional<VoucherSource> readVoucherSource(fb::Connection& connection, const std::string& documentNo,
                                               bool lockHeader)
{
    const std::optional<StoredDocument> stored = readStoredDocument(connection, documentNo, lockHeader);
    if (!stored)
        return std::nullopt;
    VoucherSource source{stored->billDate, stored->accountId, stored->accountNo, stored->bankName,
                         stored->ledgerAccount, {}};
    for (const StoredDocument::Line& line : stored->lines)
        source.notes.push_back({line.noteId, line.customerName, toCents(line.localAmount)});
    sortNotes(source);
    return source;
}

void sortNotes(VoucherSource& source)
{
    // Ordering uses Note's defaulted comparison: id first, then customer, then amount.
    std::sort(source.notes.begin(), source.notes.end());
}

} // namespace nb
