/*
 * Gathers statement lines and named parameter values, prepares them through a PreparedStatement,
 * and either runs them once (execSql) or opens a result read one row ahead (open, next). Each run
 * has its own StatementTransaction. A cursor gets a read transaction, which finishCursor commits
 * as soon as the last row has been fetched; anything else gets a writable one. Rows are decoded
 * into Value slots that QueryField reads at call time. As a client of its Connection, it has
 * releaseStatements and forgetConnection overrides that drop its engine objects or its connection
 * pointer.
 */
#include "data/firebird/query.h"

#include "data/firebird/database_error.h"
#include "data/firebird/input_message.h"
#include "data/firebird/named_parameters.h"
#include "data/firebird/sql_text.h"

#include <algorithm>

namespace nb::fb {

namespace {

// Collects one decoded row as values.
struct ValueRow {
    // The vector must already hold one slot per column; decoding writes by index and never grows
    // it.
    std::vector<Value>& values;
    void null(std::size_t i) { values[i] = std::monostate{}; }
    void text(std::size_t i, std::string_view text) { values[i] = std::string(text); }
    void whole(std::size_t i, std::int64_t n) { values[i] = n; }
    void floating(std::size_t i, double d) { values[i] = d; }
};

} // namespace

const std::string& QueryField::name() const
{
    return query_->fieldName(index_);
}

bool QueryField::isNull() const
{
    return nb::isNull(value());
}

const Value& QueryField::value() const
{
    // The current row is read at each call, so after next() the same QueryField gives the next
    // row's value; it throws once the query is closed.
    return query_->currentRow()[index_];
}

std::string QueryField::asString() const
{
    return valueToText(value());
}

std::int64_t QueryField::asInteger() const
{
    return valueToInteger(value());
}

double QueryField::asFloat() const
{
    return valueToDouble(value());
}

Query::Query(Connection& connection, std::string name) : connection_(&connection), name_(std::move(name))
{
    connection_->addClient(this);
}

Query::Query(Connection& connection, std::string name, std::string sql) : Query(connection, std::move(name))
{
    lines_.push_back(std::move(sql));
}

Query::~Query()
{
    releaseStatements();
    if (connection_)
        connection_->removeClient(this);
}

void Query::close()
{
    // Closed first: a cursor whose transaction fails to commit is gone all
    // the same, and the query must not claim to hold a result.
    active_ = false;
    eof_ = true;
    hasAhead_ = false;
    current_.clear();
    ahead_.clear();
    fieldNames_.clear();
    // Only a run that left a cursor or transaction open needs finishing. finishCursor commits it
    // and may throw, and the flags above already mark the query closed when it does.
    if (cursor_ || transaction_)
        finishCursor();
}

void Query::clearSql()
{
    close();
    lines_.clear();
    params_.clear();
    // The cached parameter names belong to the old text; they are read again at the next setParam.
    parameterNames_.reset();
}

void Query::addLine(std::string line)
{
    lines_.push_back(std::move(line));
    // A new line can add or remove parameters, so the cached names are dropped.
    parameterNames_.reset();
}

void Query::setSql(std::string sql)
{
    clearSql();
    lines_.push_back(std::move(sql));
}

std::string Query::sql() const
{
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines_[i];
    }
    return text;
}

void Query::setParam(std::string_view name, Value value)
{
    // A bulk write sets the same parameters again for every row: a value
    // already set was checked against the text when it was first set.
    for (Param& existing : params_) {
        if (sameName(existing.name, name)) {
            existing.value = std::move(value);
            return;
        }
    }
    // The parameter names are read from the text once per text.
    if (!parameterNames_)
        parameterNames_ = toPositional(sql()).names;
    // Example: with the text "where ID = :id", setParam("ID", 5) is accepted, since names compare
    // as sameName does. setParam("X", 1) fails with "Parameter 'X' not found", prefixed by the
    // query's name.
    if (std::none_of(parameterNames_->begin(), parameterNames_->end(),
                     [&](const std::string& written) { return sameName(written, name); }))
        fail("Parameter '" + std::string(name) + "' not found");
    params_.push_back({std::string(name), std::move(value)});
}

void Query::open()
{
    Connection& connection = requireConnection();
    const bool inTransaction = connection.inTransaction();
    bool wrote = false;
    try {
        openOnce(connection, wrote);
    } catch (const DatabaseError& failure) {
        // A statement that found the connection lost before it wrote has
        // done nothing: it runs again on a new attachment. Not inside an
        // explicit transaction, which went with the old one.
        if (!connection.letGoIfLost(failure) || inTransaction || wrote)
            throw;
        // The second attempt has no guard; a failure there propagates.
        openOnce(connection, wrote);
    }
}

void Query::openOnce(Connection& connection, bool& wrote)
{
    close();
    // prepare needs a transaction before the statement's kind is known; a cursor then keeps this
    // read transaction.
    transaction_.emplace(connection, StatementTransaction::Purpose::Read);
    try {
        prepared_.prepare(connection, transaction_->get(), sql(), name_);
        // A statement that returns one row without a cursor (RETURNING, a
        // procedure) may write: it runs in a transaction that can.
        if (!prepared_.hasCursor())
            transaction_.emplace(connection);
        // Values are matched to markers by name, in marker order; a name used twice gets the same
        // value at both markers.
        const InputMessage input(valuesForMarkers(prepared_.parameterNames(), params_, name_), name_);
        RowDecoder& decoder = prepared_.decoder();
        // Blob columns are read during decode, inside this transaction. Every row, the lookahead
        // row included, is decoded right at its fetch, so blobs are read before finishCursor ends
        // the transaction.
        decoder.setBlobSource(connection.attachment(), transaction_->get());
        // One buffer, sized to the output message, serves every fetch of this run.
        fetchBuffer_.assign(decoder.messageLength(), 0);
        fieldNames_ = decoder.columnNames();
        current_.assign(fieldNames_.size(), Value{});
        ahead_.assign(fieldNames_.size(), Value{});

        if (prepared_.hasCursor()) {
            callEngine(name_, [&] {
                Status status;
                cursor_.reset(prepared_.statement()->openCursor(&status, transaction_->get(), input.metadata(),
                                                                input.data(), prepared_.output(), 0));
            });
            // Two fetches: the first row becomes current and the second is held ahead. With no
            // rows, eof_ is true and the cursor is finished at once. With one row, eof_ is false
            // but the transaction is already committed.
            eof_ = !fetchInto(current_);
            hasAhead_ = !eof_ && fetchInto(ahead_);
            if (!hasAhead_)
                finishCursor();
        } else if (!fieldNames_.empty()) {
            // A procedure call or a statement with RETURNING: one row.
            wrote = true;
            callEngine(name_, [&] {
                Status status;
                prepared_.statement()->execute(&status, transaction_->get(), input.metadata(), input.data(),
                                               prepared_.output(), fetchBuffer_.data());
            });
            ValueRow row{current_};
            decoder.decode(fetchBuffer_.data(), row);
            eof_ = false;
            finishCursor();
        } else {
            // A statement with neither a cursor nor output columns belongs to execSql.
            fail("Cursor not returned from Query");
        }
        active_ = true;
    } catch (...) {
        // On any failure the cursor is closed and the transaction dropped without being completed;
        // active_ stays false from close().
        closeQuietly(cursor_);
        transaction_.reset();
        throw;
    }
}

void Query::execSql()
{
    Connection& connection = requireConnection();
    try {
        execOnce(connection);
    } catch (const DatabaseError& failure) {
        // No retry here: letGoIfLost only gets the chance to drop a lost attachment before the
        // error goes on.
        connection.letGoIfLost(failure);
        throw;
    }
}

void Query::execOnce(Connection& connection)
{
    close();
    StatementTransaction transaction(connection);
    prepared_.prepare(connection, transaction.get(), sql(), name_);
    // Unlike open, execution passes the layout cache, so repeated runs such as a bulk write can
    // reuse the input layout.
    const InputMessage input(valuesForMarkers(prepared_.parameterNames(), params_, name_), name_,
                             &prepared_.inputLayout());
    // Any output of the statement lands here and is discarded.
    std::vector<unsigned char> output(prepared_.decoder().messageLength());
    callEngine(name_, [&] {
        Status status;
        prepared_.statement()->execute(&status, transaction.get(), input.metadata(), input.data(),
                                       prepared_.output(), output.data());
    });
    // Commits only after the engine has run the statement; if execute throws, the local
    // transaction is destroyed without complete.
    transaction.complete(name_);
}

void Query::next()
{
    if (eof())
        return;
    if (!hasAhead_) {
        eof_ = true;
        return;
    }
    // The row fetched ahead becomes current, and the old current buffer is refilled as the new
    // lookahead.
    current_.swap(ahead_);
    try {
        hasAhead_ = fetchInto(ahead_);
    } catch (const DatabaseError& failure) {
        if (connection_)
            connection_->letGoIfLost(failure);
        throw;
    }
    // The current row is the last, so the transaction is committed now while the row stays
    // readable.
    if (!hasAhead_)
        finishCursor();
}

bool Query::fetchInto(std::vector<Value>& row)
{
    const int result = callEngine(name_, [&] {
        Status status;
        return cursor_->fetchNext(&status, fetchBuffer_.data());
    });
    // Any result other than RESULT_OK, the end of the result included, counts as no row, and the
    // row vector is left as it was.
    if (result != Firebird::IStatus::RESULT_OK)
        return false;
    ValueRow values{row};
    prepared_.decoder().decode(fetchBuffer_.data(), values);
    return true;
}

void Query::finishCursor()
{
    // A cursor that cannot be closed is gone already (its transaction ended).
    closeQuietly(cursor_);
    if (transaction_) {
        try {
            // The transaction is dropped whether or not complete throws, so a failed commit never
            // leaves transaction_ set for the next run.
            transaction_->complete(name_);
        } catch (...) {
            transaction_.reset();
            throw;
        }
        transaction_.reset();
    }
}

std::size_t Query::fieldCount() const
{
    return fieldNames_.size();
}

const std::string& Query::fieldName(std::size_t index) const
{
    // This check does not require an active query, but close empties fieldNames_, so after close
    // every index fails.
    if (index >= fieldNames_.size())
        fail("Field index out of range");
    return fieldNames_[index];
}

QueryField Query::field(std::string_view name) const
{
    if (!active_)
        fail("Cannot perform this operation on a closed dataset");
    // The first column whose name matches wins; a later column with the same name cannot be
    // reached by name.
    for (std::size_t i = 0; i < fieldNames_.size(); ++i) {
        if (sameName(fieldNames_[i], name))
            return QueryField(*this, i);
    }
    fail("Field '" + std::string(name) + "' not found");
}

QueryField Query::field(std::size_t index) const
{
    if (!active_)
        fail("Cannot perform this operation on a closed dataset");
    if (index >= fieldNames_.size())
        fail("Field index out of range");
    return QueryField(*this, index);
}

const std::vector<Value>& Query::currentRow() const
{
    if (!active_)
        fail("Cannot perform this operation on a closed dataset");
    return current_;
}

Connection& Query::requireConnection()
{
    if (!connection_)
        fail("Its connection no longer exists");
    return *connection_;
}

void Query::fail(const std::string& text) const
{
    throw DatabaseError(withContext(name_, text));
}

void Query::releaseStatements() noexcept
{
    // The cursor is closed before its transaction is dropped.
    closeQuietly(cursor_);
    transaction_.reset();  // rolls back a short transaction
    prepared_.release();
    active_ = false;
}

void Query::forgetConnection() noexcept
{
    // From here on, requireConnection fails and the destructor skips removeClient.
    connection_ = nullptr;
}

} // namespace nb::fb
