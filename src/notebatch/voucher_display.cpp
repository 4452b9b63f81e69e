/*
 * Looks up the ACC_MAIN row sourced from a cashing document and returns its number and memo,
 * leaving the query open on that result.
 */
#include "notebatch/voucher_display.h"

#include "data/firebird/query.h"

namespace nb {

Voucher findVoucher(fb::Query& query, const std::string& documentNo)
{
    query.setSql("select * from ACC_MAIN where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'T'");
    query.setParam("SOURCE_ID", documentNo);
    query.open();
    return {query.field("masterbillid").asString(), query.field("REMARK").asString()};
}

} // namespace nb
