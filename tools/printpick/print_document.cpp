#include "printpick/print_document.h"

#include "data/firebird/query.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace nb::printpick {

namespace {

std::string departmentName(fb::Connection& connection, const std::string& depNo)
{
    fb::Query query(connection, "SQL_DepName");
    query.addLine("select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO");
    query.setParam("DEP_NO", depNo);
    query.open();
    return query.eof() ? std::string() : query.field(0).asString();
}

} // namespace

std::optional<PrintDocument> loadPrintDocument(fb::Connection& connection, const std::string& documentNo)
{
    fb::Query header(connection, "SQL_NoteBatchMaster");
    header.addLine("select BILL_DATE, ACNT_ID, ACNT_NO, BANK_NAME, EMPLOYEE_ID, DEP_NO, NOTE,");
    header.addLine("  TOTAL_COUNT, TOTAL_AMOUNT, TOTAL_CURRAMT");
    header.addLine("  from NOTEBATCH_MASTER where MASTERBILLID = :MASTERBILLID");
    header.setParam("MASTERBILLID", documentNo);
    header.open();
    if (header.eof())
        return std::nullopt;

    PrintDocument document;
    document.number = documentNo;
    document.billDate = header.field("BILL_DATE").asString();
    document.accountId = header.field("ACNT_ID").asString();
    document.accountNo = header.field("ACNT_NO").asString();
    document.bankName = header.field("BANK_NAME").asString();
    document.employeeId = header.field("EMPLOYEE_ID").asString();
    document.depNo = header.field("DEP_NO").asString();
    document.note = header.field("NOTE").asString();
    document.totalCount = header.field("TOTAL_COUNT").asInteger();
    document.totalAmount = header.field("TOTAL_AMOUNT").asFloat();
    document.totalLocal = header.field("TOTAL_CURRAMT").asFloat();
    if (!document.depNo.empty())
        document.depName = departmentName(connection, document.depNo);

    // In the order the cashing window lists them, which is the server's.
    fb::Query lines(connection, "SQL_NoteBatchSub");
    lines.addLine("select CHK_ID, CUST_NAME, EXPDATE, ADVDATE, AMOUNT, CURRAMT from NOTEBATCH_SUB");
    lines.addLine(" where MASTERBILLID = :MASTERBILLID and CHECKED starting with 'T'");
    lines.setParam("MASTERBILLID", documentNo);
    for (lines.open(); !lines.eof(); lines.next())
        document.lines.push_back({lines.field(0).asString(), lines.field(1).asString(), lines.field(2).asString(),
                                  lines.field(3).asString(), lines.field(4).asFloat(), lines.field(5).asFloat()});
    return document;
}

std::string amountText(double amount)
{
    char digits[64];
    const int length = std::snprintf(digits, sizeof digits, "%.2f", std::abs(amount));
    const std::string_view plain(digits, static_cast<std::size_t>(length));
    const std::string_view whole = plain.substr(0, plain.size() - 3);
    // Rounding may leave "-0.00"; a zero prints without a sign.
    std::string text = amount < 0 && plain != "0.00" ? "-" : "";
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += ',';
        text += whole[i];
    }
    text += plain.substr(plain.size() - 3);
    return text;
}

} // namespace nb::printpick
