/*
 * Reads rows from a Firebird connection into a RowSink. fetchWindow builds a keyset query.
 * fetchWithParams runs a query and retries it once if the connection is lost. fetchOnce prepares
 * the statement, binds parameters and streams decoded rows. One prepared statement and one row
 * buffer are reused across fetches. The provider registers as a client of the connection, which
 * can release its statements or make it forget the connection; after that, every fetch raises
 * DatabaseError.
 */
#include "data/sql_provider.h"

#include "data/firebird/database_error.h"
#include "data/firebird/input_message.h"
#include "data/firebird/statement_transaction.h"
#include "platform/ascii_names.h"

namespace nb {

namespace {

// Forwards decoded columns to the sink; inlined into the fetch loop.
struct SinkColumns {
    RowSink& sink;
    void null(std::size_t i) { sink.setNull(i); }
    void text(std::size_t i, std::string_view text) { sink.setText(i, text); }
    void whole(std::size_t i, std::int64_t n) { sink.setInteger(i, n); }
    void floating(std::size_t i, double d) { sink.setFloat(i, d); }
};

} // namespace

SqlProvider::SqlProvider(fb::Connection& connection) : connection_(&connection)
{
    // Registered so that the connection can call releaseStatements and forgetConnection on it.
    connection_->addClient(this);
}

SqlProvider::~SqlProvider()
{
    // Released first, so the statement is gone before the connection stops knowing this provider.
    prepared_.release();
    // Null once the connection has called forgetConnection.
    if (connection_)
        connection_->removeClient(this);
}

void SqlProvider::fetch(const std::string& commandText, RowSink& sink)
{
    fetchWithParams(commandText, {}, sink);
}

void SqlProvider::fetchWithParams(const std::string& commandText, const std::vector<ProviderParam>& params,
                                  RowSink& sink)
{
    if (!connection_)
        throw fb::DatabaseError("The provider's connection no longer exists");
    fb::Connection& connection = *connection_;
    // Read before the attempt, so the retry decision reflects the transaction the failed read ran
    // in.
    const bool inTransaction = connection.inTransaction();
    bool delivered = false;
    try {
        fetchOnce(connection, commandText, params, sink, delivered);
    } catch (const fb::DatabaseError& failure) {
        // A read that found the connection lost before its first row reads
        // again on a new attachment; not inside an explicit transaction,
        // which went with the old one.
        if (!connection.letGoIfLost(failure) || inTransaction || delivered)
            throw;
        // The second attempt has no retry of its own, so its failure propagates.
        fetchOnce(connection, commandText, params, sink, delivered);
    }
}

void SqlProvider::fetchOnce(fb::Connection& connection, const std::string& commandText,
                            const std::vector<ProviderParam>& params, RowSink& sink, bool& delivered)
{
    // For a read, this uses the connection's reading transaction when it has one. Otherwise it
    // uses a short one that complete() commits after the rows.
    fb::StatementTransaction transaction(connection, fb::StatementTransaction::Purpose::Read);
    prepared_.prepare(connection, transaction.get(), commandText, {});
    if (!prepared_.hasCursor())
        throw fb::DatabaseError("Cursor not returned from Query");
    // Parameters are matched to the statement's markers by name. For example, fetchWindow's
    // :AFTER_KEY takes the value pushed under "AFTER_KEY".
    const fb::InputMessage input(fb::valuesForMarkers(prepared_.parameterNames(), params, {}), {});

    fb::RowDecoder& decoder = prepared_.decoder();
    // Blob columns are read through the same attachment and transaction as the cursor.
    decoder.setBlobSource(connection.attachment(), transaction.get());
    // One message-sized buffer, reused by every fetchNext of this and later fetches.
    row_.resize(decoder.messageLength());
    // The sink learns the column names before any row, even when no row follows.
    sink.columns(decoder.columnNames());

    fb::Ref<Firebird::IResultSet> cursor;
    try {
        fb::callEngine({}, [&] {
            fb::Status status;
            cursor.reset(prepared_.statement()->openCursor(&status, transaction.get(), input.metadata(),
                                                           input.data(), prepared_.output(), 0));
            SinkColumns columns{sink};
            while (cursor->fetchNext(&status, row_.data()) == Firebird::IStatus::RESULT_OK) {
                // Set before the row reaches the sink. A failure in the middle of a row then also
                // blocks a retry that would hand the sink rows twice.
                delivered = true;
                sink.beginRow();
                decoder.decode(row_.data(), columns);
                sink.endRow();
            }
            cursor->close(&status);
            cursor.release();  // a successful close gives up the reference
        });
    } catch (...) {
        // On any failure, including one the sink throws, the open cursor is closed before
        // rethrowing, and the transaction's destructor rolls back a short one.
        fb::closeQuietly(cursor);
        throw;
    }
    // Reached only after every row. A short transaction commits here; a borrowed one stays open.
    transaction.complete({});
}

void SqlProvider::fetchWindow(const KeysetWindow& window, RowSink& sink)
{
    // Table and key are pasted into the text, so only plain identifiers pass. The bounds and the
    // limit go in as parameters.
    if (!isPlainIdentifier(window.table) || !isPlainIdentifier(window.keyField))
        throw fb::DatabaseError("Cannot fetch rows of " + window.table + " by " + window.keyField);
    const std::string& key = window.keyField;
    std::string text = "select * from " + window.table;
    std::vector<ProviderParam> params;
    const char* joint = "\nwhere ";
    // Example: after 10 with limit 50 gives "select * from T where K > :AFTER_KEY order by K rows
    // :ROW_LIMIT". A null bound adds no condition, and a limit of zero or less adds no rows
    // clause.
    if (!isNull(window.after)) {
        text += joint + key + " > :AFTER_KEY";
        params.push_back({"AFTER_KEY", window.after});
        joint = " and ";
    }
    if (!isNull(window.through)) {
        text += joint + key + " <= :THROUGH_KEY";
        params.push_back({"THROUGH_KEY", window.through});
    }
    text += "\norder by " + key;
    if (window.limit > 0) {
        text += "\nrows :ROW_LIMIT";
        params.push_back({"ROW_LIMIT", static_cast<std::int64_t>(window.limit)});
    }
    fetchWithParams(text, params, sink);
}

void SqlProvider::releaseStatements() noexcept
{
    prepared_.release();
}

void SqlProvider::forgetConnection() noexcept
{
    // From here on fetchWithParams raises instead of using the connection, and the destructor does
    // not deregister.
    connection_ = nullptr;
}

} // namespace nb
