#include "notebatch/candidates.h"

#include "data/dataset/dataset.h"
#include "data/firebird/query.h"
#include "notebatch/document_store.h"

namespace nb {

namespace {

double amountOf(const fb::Query& query, const char* column)
{
    const auto field = query.field(column);
    if (field.isNull())
        throw ConversionError("Note '" + query.field("ID").asString() + "' has no " + column);
    return field.asFloat();
}

void copyCandidate(const fb::Query& query, DataSet& lines)
{
    auto text = [&](const char* column) { return query.field(column).asString(); };
    lines.fieldByName("CHK_ID").setAsString(text("ID"));
    lines.fieldByName("CUST_ID").setAsString(text("CUST_ID"));
    lines.fieldByName("CUST_NAME").setAsString(text("CUST_NAME"));
    lines.fieldByName("EXPDATE").setAsString(text("EXPDATE"));
    lines.fieldByName("ADVDATE").setAsString(text("ADVDATE"));
    lines.fieldByName("AMOUNT").setAsFloat(amountOf(query, "AMOUNT"));
    lines.fieldByName("CURRAMT").setAsFloat(amountOf(query, "CURRAMT"));
    lines.fieldByName("RATE").setAsFloat(amountOf(query, "RATE"));
    lines.fieldByName("CHECKED").setAsString("F");
    lines.fieldByName("CHKRAGT_DATE").setAsString(text("TRNDATE"));
}

} // namespace

void fillBankAccount(fb::Query& query, DataSet& header, const std::string& accountId)
{
    query.close();
    query.clearSql();
    query.addLine("select * from BANK_ACCOUNT ");
    query.addLine(" where ACNT_ID = :ACNT_ID");
    query.setParam("ACNT_ID", accountId);
    query.open();
    if (query.field("ACNT_ID").isNull())
        return;
    header.fieldByName("ACNT_NO").setAsString(query.field("ACNT_NO").asString());
    header.fieldByName("BANK_NAME").setAsString(query.field("BANK_NAME").asString());
}

std::size_t appendCandidates(fb::Query& query, DataSet& header, DataSet& lines, const std::string& accountId,
                             const DateSettings& settings)
{
    const std::string cashingDate = normalisedDate(header.fieldByName("BILL_DATE").asString(), settings);
    query.close();
    query.clearSql();
    query.addLine("select * from CHKRCV ");
    query.addLine(" where ADVDATE <= :ADVDATE");
    query.addLine(" and TRNACNT_ID = :ACNT_ID and CHK_TYPE = '1' ");
    query.setParam("ADVDATE", cashingDate);
    query.setParam("ACNT_ID", accountId);
    query.open();
    if (query.field("ID").isNull())
        return 0;

    std::size_t posted = 0;
    for (; !query.eof(); query.next()) {
        lines.append();
        try {
            copyCandidate(query, lines);
        } catch (...) {
            lines.cancel();
            throw;
        }
        lines.post();
        ++posted;
    }
    lines.first();
    return posted;
}

} // namespace nb
