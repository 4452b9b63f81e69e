/*
 * Builds one parameterised insert from the table and column names. add binds each row's values by
 * column name and executes the insert. The first uncommitted row opens a transaction, which is
 * committed once rowsPerCommit rows have gone in. finish commits the rest, and insertRows is the
 * one-call form for a TableRows.
 */
#include "setup/bulk_inserter.h"


#include <stdexcept>

namespace nb::setup {

BulkInserter::BulkInserter(fb::Connection& connection, const std::string& table,
                           std::vector<std::string> columns, std::int64_t rowsPerCommit)
    : connection_(connection),
      insert_(connection, "Insert into " + table),
      columns_(std::move(columns)),
      rowsPerCommit_(rowsPerCommit > 0 ? rowsPerCommit : kDefaultRowsPerCommit)
{
    // Table and column names are the tool's own constants; every value is a parameter.
    std::string names;
    std::string params;
    for (const auto& column : columns_) {
        names += (names.empty() ? "" : ", ") + column;
        // Worked example: columns {"A","B"} give names "A, B" and parameters ":A, :B".
        params += (params.empty() ? ":" : ", :") + column;
    }
    insert_.addLine("insert into " + table + " (" + names + ")");
    insert_.addLine("values (" + params + ")");
}

void BulkInserter::add(const std::vector<Value>& row)
{
    // A row of the wrong size throws before any transaction opens or any value is bound.
    if (row.size() != columns_.size())
        throw std::invalid_argument(insert_.name() + ": a row needs " + std::to_string(columns_.size())
                                    + " values, not " + std::to_string(row.size()));
    if (!transaction_)
        transaction_.emplace(connection_);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        insert_.setParam(columns_[i], row[i]);
    insert_.execSql();
    ++rowCount_;
    // Worked example: with the default of 50000, row 50000 commits, and the next add opens a fresh
    // transaction.
    if (++uncommitted_ == rowsPerCommit_)
        finish();
}

void BulkInserter::finish()
{
    // With nothing pending this returns at once, so calling finish twice is harmless.
    if (!transaction_)
        return;
    transaction_->commit();
    transaction_.reset();
    uncommitted_ = 0;
}

void insertRows(fb::Connection& connection, const TableRows& rows)
{
    BulkInserter insert(connection, rows.table, rows.columns);
    for (const auto& row : rows.rows)
        insert.add(row);
    insert.finish();
}

} // namespace nb::setup
