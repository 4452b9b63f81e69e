/*
 * Reads the voucher number that the cashing window leaves in public.ini, and loads that voucher
 * for the viewer. readVoucherSheet first reads the ACC_MAST header, then the ACC_MAIN lines in
 * LINE_NO order, summing their debits and credits as it goes. The sums are used only when the
 * header row is missing.
 */
#include "ledgersheet/voucher_sheet.h"

#include "data/firebird/query.h"
#include "platform/ini_file.h"

namespace nb::ledger {

std::string voucherNumberToShow(const std::string& folder)
{
    return IniFile(folder + kHandOverFile).readString("ACCBILL", "MASTERBILLID");
}

std::optional<VoucherSheet> readVoucherSheet(fb::Connection& connection, const std::string& number)
{
    // An empty number runs no query.
    if (number.empty())
        return std::nullopt;

    VoucherSheet sheet;
    sheet.number = number;
    fb::Query header(connection, "SQL_AccMast");
    header.addLine("select VOUCHER_DATE, MEMO, SOURCE_ID, TOTAL_DEBIT, TOTAL_CREDIT from ACC_MAST");
    header.addLine(" where MASTERBILLID = :MASTERBILLID");
    header.setParam("MASTERBILLID", number);
    header.open();
    // With a header row, its date, memo and totals stand even if the lines disagree with them.
    const bool hasHeader = !header.eof();
    if (hasHeader) {
        sheet.date = header.field("VOUCHER_DATE").asString();
        sheet.memo = header.field("MEMO").asString();
        sheet.sourceId = header.field("SOURCE_ID").asString();
        sheet.totalDebit = header.field("TOTAL_DEBIT").asFloat();
        sheet.totalCredit = header.field("TOTAL_CREDIT").asFloat();
    }

    fb::Query lines(connection, "SQL_AccMain");
    lines.addLine("select LINE_NO, ACC_NO, DEBIT, CREDIT, MEMO, VOUCHER_DATE, REMARK, SOURCE_ID from ACC_MAIN");
    lines.addLine(" where MASTERBILLID = :MASTERBILLID order by LINE_NO");
    lines.setParam("MASTERBILLID", number);
    double debits = 0;
    double credits = 0;
    for (lines.open(); !lines.eof(); lines.next()) {
        // Only the first line fills these, and the sheet's memo comes from the line's REMARK, not
        // its MEMO.
        if (!hasHeader && sheet.lines.empty()) {
            sheet.date = lines.field("VOUCHER_DATE").asString();
            sheet.memo = lines.field("REMARK").asString();
            sheet.sourceId = lines.field("SOURCE_ID").asString();
        }
        VoucherSheetLine& line = sheet.lines.emplace_back();
        line.lineNo = lines.field("LINE_NO").asInteger();
        line.account = lines.field("ACC_NO").asString();
        line.debit = lines.field("DEBIT").asFloat();
        line.credit = lines.field("CREDIT").asFloat();
        line.memo = lines.field("MEMO").asString();
        debits += line.debit;
        credits += line.credit;
    }
    // For example, with no header and lines of debit 100 and credit 100, the totals become 100 and
    // 100. With no header and no lines, nothing is returned.
    if (!hasHeader) {
        if (sheet.lines.empty())
            return std::nullopt;
        sheet.totalDebit = debits;
        sheet.totalCredit = credits;
    }
    return sheet;
}

} // namespace nb::ledger
