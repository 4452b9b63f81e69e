#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb::setup {

// Switches forced writes on: the data is loaded without them for speed, and
// the finished database is to survive a crash of the machine.
void enableForcedWrites(const std::string& connectionString, const std::string& user,
                        const std::string& password);

// The statement upper case, its comments blanked out.
std::string statementWords(const std::string& statement);

// The tables a schema script creates, upper case, in script order.
std::vector<std::string> tablesOfScript(std::string_view script);

// The statement of a schema script that creates `table` (upper case), or
// nothing when the script does not create it.
std::string tableStatement(std::string_view script, const std::string& table);

// Those of `tables` the connected database lacks.
std::vector<std::string> missingTables(fb::Connection& connection, const std::vector<std::string>& tables);

} // namespace nb::setup
