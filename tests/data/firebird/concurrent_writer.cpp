// Writes one counter row through the "Lodmar" definition from a process of
// its own; the engine-root test runs two of these against one database.
#include "data/firebird/connection.h"
#include "data/firebird/query.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " BILL_DATE\n";
        return 2;
    }
    try {
        nb::fb::Connection connection("Lodmar");
        nb::fb::TransactionGuard transaction(connection);
        nb::fb::Query insert(connection, "SQL_ID");
        insert.addLine("insert into TEMP_NOTEBATCHID (BILL_DATE, LAST_ID) values (:D, 1)");
        insert.setParam("D", std::string(argv[1]));
        insert.execSql();
        transaction.commit();
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
