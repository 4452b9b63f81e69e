/*
 * Prepares three statements on one connection against the due table: a count, a merge that only
 * inserts, and a delete. Each operation first asks kept(), which remembers only a positive answer.
 * The two message helpers build the texts shown for a stale voucher and for one never made.
 */
#include "notebatch/voucher_due.h"

#include "data/firebird/script.h"

namespace nb {

VoucherDueTable::VoucherDueTable(fb::Connection& connection)
    : connection_(connection)
    , lookup_(connection, "SQL_VoucherDue")
    , marking_(connection, "SQL_VoucherDueMark")
    , clearing_(connection, "SQL_VoucherDueClear")
{
    lookup_.addLine("select count(*) from NOTEBATCH_VOUCHER_DUE where MASTERBILLID = :MASTERBILLID");
    marking_.addLine("merge into NOTEBATCH_VOUCHER_DUE d");
    // The one-row RDB$DATABASE source lets the parameter be cast and merged. Only the not-matched
    // branch exists, so an existing row keeps its DUE_SINCE.
    marking_.addLine(" using (select cast(:MASTERBILLID as varchar(20)) as MASTERBILLID from RDB$DATABASE) s");
    marking_.addLine(" on d.MASTERBILLID = s.MASTERBILLID");
    marking_.addLine(" when not matched then insert (MASTERBILLID, DUE_SINCE) values (s.MASTERBILLID, current_timestamp)");
    clearing_.addLine("delete from NOTEBATCH_VOUCHER_DUE where MASTERBILLID = :MASTERBILLID");
}

bool VoucherDueTable::kept()
{
    // Only a table found is remembered: an upgrade of the database may add
    // it while the connection stays open, and never takes it away.
    if (!kept_)
        kept_ = fb::hasTable(connection_, kVoucherDueTable);
    return kept_;
}

bool VoucherDueTable::isDue(const std::string& documentNo)
{
    if (!kept())
        return false;
    lookup_.setParam("MASTERBILLID", documentNo);
    lookup_.open();
    // Any row counts as due. The query is closed so the next call can reopen it with a new
    // parameter.
    const bool due = lookup_.field(0).asInteger() > 0;
    lookup_.close();
    return due;
}

void VoucherDueTable::mark(const std::string& documentNo)
{
    if (!kept())
        return;
    marking_.setParam("MASTERBILLID", documentNo);
    marking_.execSql();
}

void VoucherDueTable::clear(const std::string& documentNo)
{
    if (!kept())
        return;
    clearing_.setParam("MASTERBILLID", documentNo);
    clearing_.execSql();
}

std::string staleVoucherMessage(const std::string& documentNo)
{
    return "兌現單 " + documentNo + " 的傳票已與單據內容不符，請重新拋轉傳票。";
}

std::string owedVoucherMessage(const std::string& documentNo)
{
    return "兌現單 " + documentNo + " 的傳票尚未產生，請重新拋轉傳票。";
}

} // namespace nb
