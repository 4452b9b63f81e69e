/*
 * Decides at save time whether a document's voucher must be built again. record checks, in order:
 * whether the table exists, whether the document is already marked, whether a voucher exists, and
 * then whether the document is new or its stored voucher source differs from the one built here
 * from the in-memory datasets. voucherSourceOf builds that in-memory source from the header and
 * the ticked lines.
 */
#include "notebatch/voucher_due_on_save.h"

#include "data/dataset/dataset.h"
#include "notebatch/document_store.h"
#include "notebatch/marking.h"

namespace nb {

VoucherDueOnSave::VoucherDueOnSave(fb::Connection& writeConnection, const DateSettings& settings)
    : connection_(writeConnection)
    , settings_(settings)
    , table_(writeConnection)
    , voucherLookup_(writeConnection, "SQL_VoucherOfDocument")
{
    // Only whether such a row exists matters, so one row is enough.
    voucherLookup_.addLine("select first 1 MASTERBILLID from ACC_MAIN");
    voucherLookup_.addLine(" where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'T'");
}

bool VoucherDueOnSave::hasVoucher(const std::string& documentNo)
{
    voucherLookup_.setParam("SOURCE_ID", documentNo);
    voucherLookup_.open();
    const bool found = !voucherLookup_.eof();
    voucherLookup_.close();
    return found;
}

void VoucherDueOnSave::record(const DataSet& header, const DataSet& lines, bool isNew)
{
    if (!table_.kept())
        return;
    const std::string documentNo = header.fieldByName("MASTERBILLID").asString();
    // A document already marked keeps its mark, so no comparison is needed.
    if (table_.isDue(documentNo))
        return;
    const VoucherSource saved = voucherSourceOf(header, lines, settings_);
    if (!hasVoucher(documentNo)) {
        // A document with no voucher is marked only when it has at least one ticked note.
        if (!saved.notes.empty())
            table_.mark(documentNo);
        return;
    }
    // Unless an earlier version of the module changed it unmarked, the
    // stored document is what the present voucher was made of.
    if (isNew || readVoucherSource(connection_, documentNo) != saved)
        table_.mark(documentNo);
}

VoucherSource voucherSourceOf(const DataSet& header, const DataSet& lines, const DateSettings& settings)
{
    const auto text = [&](const char* name) { return header.fieldByName(name).asString(); };
    VoucherSource source{normalisedDate(text("BILL_DATE"), settings), text("ACNT_ID"), text("ACNT_NO"),
                         text("BANK_NAME"), text("MAIN_ACCNO"), {}};
    // An inactive lines dataset gives a source with no notes.
    if (lines.active()) {
        // Read in place, so that the cursor and the grid stay where they are.
        const std::size_t checked = lines.fieldByName("CHECKED").index();
        const std::size_t note = lines.fieldByName("CHK_ID").index();
        const std::size_t customer = lines.fieldByName("CUST_NAME").index();
        const std::size_t local = lines.fieldByName("CURRAMT").index();
        // Only lines that countsAsMarked accepts are taken, each with its local amount in cents.
        for (std::size_t row = 0; row < lines.recordCount(); ++row)
            if (countsAsMarked(lines.textAt(row, checked)))
                source.notes.push_back({lines.textAt(row, note), lines.textAt(row, customer),
                                        toCents(valueToDouble(lines.valueAt(row, local)))});
    }
    sortNotes(source);
    return source;
}

} // namespace nb
