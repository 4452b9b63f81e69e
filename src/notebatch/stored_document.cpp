/*
 * Reads one cashing document back: the header by document number, optionally row-locked, and then
 * the lines that meet kStoredMarkCondition, in the order the server returns them. With no header
 * row it returns nothing and reads no lines. Header fields are read by name, while line fields are
 * read by position in the select list.
 */
#include "notebatch/stored_document.h"

#include "data/firebird/query.h"
#include "notebatch/marking.h"

namespace nb {

std::optional<StoredDocument> readStoredDocument(fb::Connection& connection, const std::string& documentNo,
                                                 bool lockHeader)
{
    fb::Query header(connection, "SQL_NoteBatchMaster",
                     std::string("select BILL_DATE, ACNT_ID, ACNT_NO, BANK_NAME, MAIN_ACCNO, EMPLOYEE_ID, DEP_NO,"
                                 " NOTE, TOTAL_COUNT, TOTAL_AMOUNT, TOTAL_CURRAMT"
                                 " from NOTEBATCH_MASTER where MASTERBILLID = :MASTERBILLID")
                         + (lockHeader ? " with lock" : ""));
    header.setParam("MASTERBILLID", documentNo);
    header.open();
    // With no header row, the lines query never runs.
    if (header.eof())
        return std::nullopt;

    StoredDocument document;
    document.number = documentNo;
    document.billDate = header.field("BILL_DATE").asString();
    document.accountId = header.field("ACNT_ID").asString();
    document.accountNo = header.field("ACNT_NO").asString();
    document.bankName = header.field("BANK_NAME").asString();
    document.ledgerAccount = header.field("MAIN_ACCNO").asString();
    document.employeeId = header.field("EMPLOYEE_ID").asString();
    document.depNo = header.field("DEP_NO").asString();
    document.note = header.field("NOTE").asString();
    document.totalCount = header.field("TOTAL_COUNT").asInteger();
    document.totalAmount = header.field("TOTAL_AMOUNT").asFloat();
    document.totalLocal = header.field("TOTAL_CURRAMT").asFloat();

    // Saved lines are the marked ones; the mark is checked all the same, by
    // the rule that counts a line.
    fb::Query lines(connection, "SQL_NoteBatchSub",
                    std::string("select CHK_ID, CUST_NAME, EXPDATE, ADVDATE, AMOUNT, CURRAMT from NOTEBATCH_SUB"
                                " where MASTERBILLID = :MASTERBILLID and ")
                        + kStoredMarkCondition);
    lines.setParam("MASTERBILLID", documentNo);
    // Positions 0 to 5 follow the select list from CHK_ID to CURRAMT. Reordering the select means
    // changing these indices too.
    for (lines.open(); !lines.eof(); lines.next())
        document.lines.push_back({lines.field(0).asString(), lines.field(1).asString(), lines.field(2).asString(),
                                  lines.field(3).asString(), lines.field(4).asFloat(), lines.field(5).asFloat()});
    return document;
}

} // namespace nb
