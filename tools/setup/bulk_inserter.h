#pragma once

#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "data/value.h"
#include "setup/table_rows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nb::setup {

// Inserts many rows into one table through one prepared statement, rebinding
// its parameters per row, in explicit transactions of a bounded number of
// rows. Rows not yet committed are rolled back if finish() is never reached.
class BulkInserter {
public:
    static constexpr std::int64_t kDefaultRowsPerCommit = 50000;

    BulkInserter(fb::Connection& connection, const std::string& table, std::vector<std::string> columns,
                 std::int64_t rowsPerCommit = kDefaultRowsPerCommit);

    // One value per column, in the order of the column list.
    void add(const std::vector<Value>& row);
    void finish();
    std::int64_t rowCount() const { return rowCount_; }

private:
    fb::Connection& connection_;
    fb::Query insert_;
    std::vector<std::string> columns_;
    std::int64_t rowsPerCommit_;
    std::int64_t rowCount_ = 0;
    std::int64_t uncommitted_ = 0;
    std::optional<fb::TransactionGuard> transaction_;
};

// Inserts all rows of the table.
void insertRows(fb::Connection& connection, const TableRows& rows);

} // namespace nb::setup
