/*
 * Removes every voucher a cashing document produced. voucherNumbers collects the distinct voucher
 * numbers whose ACC_MAIN lines name the document as source with flag 'T'. removeAll deletes each
 * voucher's lines and header by that number, then clears the document's due mark. Every statement
 * runs on the write connection, so the caller's transaction decides whether they all stand.
 */
#include "notebatch/voucher_removal.h"

#include <algorithm>

namespace nb {

VoucherRemoval::VoucherRemoval(fb::Connection& writeConnection)
    : lookup_(writeConnection, "SQL_DocumentVouchers",
              "select distinct MASTERBILLID from ACC_MAIN"
              " where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'T' and MASTERBILLID is not null")
    , removeLines_(writeConnection, "SQL_VoucherRemoval", "delete from ACC_MAIN where MASTERBILLID = :MASTERBILLID")
    , removeHeader_(writeConnection, "SQL_VoucherRemoval", "delete from ACC_MAST where MASTERBILLID = :MASTERBILLID")
    , marks_(writeConnection)
{
}

std::vector<std::string> VoucherRemoval::voucherNumbers(const std::string& documentNo)
{
    std::vector<std::string> numbers;
    lookup_.setParam("SOURCE_ID", documentNo);
    for (lookup_.open(); !lookup_.eof(); lookup_.next())
        numbers.push_back(lookup_.field(0).asString());
    lookup_.close();
    // Sorted as strings, so the caller joins the numbers in a stable order, e.g. "V002" before
    // "V010".
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<std::string> VoucherRemoval::removeAll(const std::string& documentNo)
{
    const std::vector<std::string> numbers = voucherNumbers(documentNo);
    for (const std::string& number : numbers) {
        for (fb::Query* removal : {&removeLines_, &removeHeader_}) {
            removal->setParam("MASTERBILLID", number);
            removal->execSql();
        }
    }
    // The mark is cleared even when no voucher number was found, so a document that was only owed
    // a voucher loses its mark too.
    marks_.clear(documentNo);
    return numbers;
}

} // namespace nb
