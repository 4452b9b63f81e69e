#include "notebatch/voucher_source.h"

#include "data/firebird/query.h"

#include <algorithm>

namespace nb {

std::optional<VoucherSource> readVoucherSource(fb::Connection& connection, const std::string& documentNo,
                                               bool lockHeader)
{
    fb::Query header(connection, "SQL_VoucherSourceHeader");
    header.addLine("select BILL_DATE, ACNT_ID, ACNT_NO, BANK_NAME, MAIN_ACCNO");
    header.addLine(std::string("  from NOTEBATCH_MASTER where MASTERBILLID = :MASTERBILLID")
                   + (lockHeader ? " with lock" : ""));
    header.setParam("MASTERBILLID", documentNo);
    header.open();
    if (header.eof())
        return std::nullopt;

    VoucherSource source;
    source.billDate = header.field(0).asString();
    source.accountId = header.field(1).asString();
    source.accountNo = header.field(2).asString();
    source.bankName = header.field(3).asString();
    source.ledgerAccount = header.field(4).asString();

    // Saved lines are the ticked ones; the mark is checked all the same, as
    // the cashing window counts a line whose mark begins with "T".
    fb::Query lines(connection, "SQL_VoucherSourceLines");
    lines.addLine("select CHK_ID, CUST_NAME, CURRAMT from NOTEBATCH_SUB");
    lines.addLine(" where MASTERBILLID = :MASTERBILLID and CHECKED starting with 'T'");
    lines.setParam("MASTERBILLID", documentNo);
    for (lines.open(); !lines.eof(); lines.next())
        source.notes.push_back(
            {lines.field(0).asString(), lines.field(1).asString(), toCents(lines.field(2).asFloat())});
    sortNotes(source);
    return source;
}

void sortNotes(VoucherSource& source)
{
    std::sort(source.notes.begin(), source.notes.end());
}

} // namespace nb
