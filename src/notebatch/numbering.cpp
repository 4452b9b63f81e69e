#include "notebatch/numbering.h"

#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/query.h"

#include <cstdio>
#include <stdexcept>

namespace nb {

namespace {

constexpr int kMaxAttempts = 50;

} // namespace

DocumentNumbering::DocumentNumbering(fb::Connection& writeConnection, fb::Query& counterQuery)
    : connection_(writeConnection), query_(counterQuery)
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
    query_.close();
    query_.clearSql();
    query_.addLine("SELECT Count(*) FROM TEMP_NOTEBATCHID WHERE BILL_DATE = :BILL_DATE");
    query_.setParam("BILL_DATE", dateText);
    query_.open();
    if (query_.field(0).asInteger() != 0)
        return;
    query_.close();
    query_.clearSql();
    query_.addLine("INSERT INTO TEMP_NOTEBATCHID(BILL_DATE,LAST_ID) values(:BILL_DATE,:LAST_ID)");
    query_.setParam("BILL_DATE", dateText);
    query_.setParam("LAST_ID", std::int64_t{1});
    try {
        query_.execSql();
    } catch (const fb::DatabaseError& e) {
        if (!e.isUniqueViolation())
            throw;
    }
}

std::string DocumentNumbering::AllocateBillNo(const std::string& dateText)
{
    if (connection_.inTransaction())
        throw std::logic_error(query_.name() + ": a transaction is already active; no number was allocated");
    for (int attempt = 1;; ++attempt) {
        try {
            return formatDocumentNumber(dateText, advanceCounter(dateText));
        } catch (const fb::DatabaseError& e) {
            const bool retry = e.isUpdateConflict() || e.isUniqueViolation();
            if (!retry || attempt == kMaxAttempts)
                throw;
        }
    }
}

int DocumentNumbering::advanceCounter(const std::string& dateText)
{
    fb::TransactionGuard transaction(connection_);
    query_.close();
    query_.clearSql();
    query_.addLine("MERGE INTO TEMP_NOTEBATCHID t");
    query_.addLine(" USING (SELECT CAST(:BILL_DATE AS VARCHAR(10)) AS BILL_DATE FROM RDB$DATABASE) d");
    query_.addLine(" ON t.BILL_DATE = d.BILL_DATE");
    // A counter left empty or below 1 by another program starts again at 1.
    query_.addLine(" WHEN MATCHED THEN UPDATE SET LAST_ID = IIF(COALESCE(t.LAST_ID, 0) < 1, 2, t.LAST_ID + 1)");
    query_.addLine(" WHEN NOT MATCHED THEN INSERT (BILL_DATE, LAST_ID) VALUES (d.BILL_DATE, 2)");
    query_.setParam("BILL_DATE", dateText);
    query_.execSql();

    query_.close();
    query_.clearSql();
    query_.addLine("SELECT LAST_ID FROM TEMP_NOTEBATCHID WHERE BILL_DATE = :BILL_DATE");
    query_.setParam("BILL_DATE", dateText);
    query_.open();
    const int sequence = static_cast<int>(query_.field(0).asInteger()) - 1;
    query_.close();
    transaction.commit();
    return sequence;
}

std::string formatDocumentNumber(const std::string& dateText, int sequence)
{
    if (dateText.size() < 10)
        throw std::invalid_argument("Not a date text: " + dateText);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.4d", sequence);
    return dateText.substr(0, 4) + dateText.substr(5, 2) + dateText.substr(8, 2) + digits;
}

} // namespace nb
