/*
 * Hands out per-date document numbers from the TEMP_NOTEBATCHID counter table through four
 * statements prepared on one write connection. ensureCounterRow only checks for a date's starting
 * row and inserts it, while AllocateBillNo advances the counter in a transaction of its own and
 * formats the value taken. The counter row holds the next sequence, so the number taken is the
 * stored value less one. AllocateBillNo needs the connection free of any open transaction.
 */
#include "notebatch/numbering.h"

#include "data/firebird/conflict_retry.h"
#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "platform/programming_error.h"

#include <cstdio>
#include <stdexcept>

namespace nb {

DocumentNumbering::DocumentNumbering(fb::Connection& writeConnection)
    : connection_(writeConnection)
    , countRows_(writeConnection, "SQL_ID", "SELECT Count(*) FROM TEMP_NOTEBATCHID WHERE BILL_DATE = :BILL_DATE")
    , insertRow_(writeConnection, "SQL_ID", "INSERT INTO TEMP_NOTEBATCHID(BILL_DATE,LAST_ID) values(:BILL_DATE,:LAST_ID)")
    , advance_(writeConnection, "SQL_ID",
               "MERGE INTO TEMP_NOTEBATCHID t\n"
               " USING (SELECT CAST(:BILL_DATE AS VARCHAR(10)) AS BILL_DATE FROM RDB$DATABASE) d\n"
               " ON t.BILL_DATE = d.BILL_DATE\n"
               // A counter left empty or below 1 by another program starts again at 1.
               " WHEN MATCHED THEN UPDATE SET LAST_ID = IIF(COALESCE(t.LAST_ID, 0) < 1, 2, t.LAST_ID + 1)\n"
               " WHEN NOT MATCHED THEN INSERT (BILL_DATE, LAST_ID) VALUES (d.BILL_DATE, 2)")
    , readLast_(writeConnection, "SQL_ID", "SELECT LAST_ID FROM TEMP_NOTEBATCHID WHERE BILL_DATE = :BILL_DATE")
{
}

void DocumentNumbering::ensureCounterRow(const std::string& dateText)
{
    try {
        createMissingCounterRow(dateText);
    } catch (const fb::DatabaseError& e) {
        // The engine's words alone do not say which step of the window failed.
        throw fb::DatabaseError("無法建立兌現日期 " + dateText + " 的單號計數資料（TEMP_NOTEBATCHID）：" + e.what(),
                                e.engineCode(), e.sqlState(), e.kind());
    }
}

void DocumentNumbering::createMissingCounterRow(const std::string& dateText)
{
    countRows_.setParam("BILL_DATE", dateText);
    countRows_.open();
    // The count only decides present or absent; any non-zero count skips the insert.
    const bool present = countRows_.field(0).asInteger() != 0;
    countRows_.close();
    if (present)
        return;
    insertRow_.setParam("BILL_DATE", dateText);
    insertRow_.setParam("LAST_ID", std::int64_t{1});
    try {
        insertRow_.execSql();
    } catch (const fb::DatabaseError& e) {
        // A unique violation means another workstation inserted this date's row between the count
        // and the insert; the row exists either way.
        if (!e.isUniqueViolation())
            throw;
    }
}

std::string DocumentNumbering::AllocateBillNo(const std::string& dateText)
{
    // advanceCounter opens and commits its own transaction, so one already open stops the call
    // before any statement runs.
    if (connection_.inTransaction())
        throw ProgrammingError(advance_.name() + ": a transaction is already active; no number was allocated");
    // Another workstation that took the date's number first, or created its
    // counter row first, is waited for and the counter read again.
    return fb::retryingConflicts({.uniqueViolationToo = true},
                                 [&] { return formatDocumentNumber(dateText, advanceCounter(dateText)); });
}

int DocumentNumbering::advanceCounter(const std::string& dateText)
{
    fb::TransactionGuard transaction(connection_);
    advance_.setParam("BILL_DATE", dateText);
    advance_.execSql();
    readLast_.setParam("BILL_DATE", dateText);
    readLast_.open();
    // The MERGE left the counter one past the number taken: a row at 5 becomes 6 and 5 is
    // returned; a missing row is inserted at 2, giving 1.
    const int sequence = static_cast<int>(readLast_.field(0).asInteger()) - 1;
    readLast_.close();
    transaction.commit();
    return sequence;
}

std::string formatDocumentNumber(const std::string& dateText, int sequence)
{
    // The separators at positions 4 and 7 are skipped, never checked.
    if (dateText.size() < 10)
        throw std::invalid_argument("Not a date text: " + dateText);
    char digits[16];
    // %.4d pads short values without cutting longer ones: 123 gives 0123.
    std::snprintf(digits, sizeof digits, "%.4d", sequence);
    return dateText.substr(0, 4) + dateText.substr(5, 2) + dateText.substr(8, 2) + digits;
}

} // namespace nb
