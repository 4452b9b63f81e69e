#pragma once

#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/query.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace nb::fb {

// The text of the DatabaseError `action` raises, or "(no error)".
inline std::string errorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DatabaseError& e) {
        return e.what();
    }
    return "(no error)";
}

// A fresh database with one connection to it through the "Lodmar" definition.
class DatabaseTest : public testing::Test {
protected:
    DatabaseTest() { connection.connect(); }

    // Runs one statement on its own query, outside any transaction of the test.
    void exec(Connection& on, const std::string& statement)
    {
        Query query(on, "Setup");
        query.addLine(statement);
        query.execSql();
    }

    std::int64_t countRows(Connection& on, const std::string& table)
    {
        Query query(on, "Count");
        query.addLine("select count(*) from " + table);
        query.open();
        return query.field(0).asInteger();
    }

    test::TempDatabase database;
    Connection connection{"Lodmar"};
};

} // namespace nb::fb
