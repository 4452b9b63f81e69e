#pragma once

#include "data/firebird/connection.h"

#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {

// The statements of a script: split at each ';' outside quotes and comments,
// or at the terminator a "SET TERM" piece names, as isql splits; pieces
// holding nothing but blanks and comments are dropped.
std::vector<std::string> splitScript(std::string_view script);

// Runs the statements of `script` one by one, each taking effect when it
// completes, so that later statements see the tables earlier ones made.
void runScript(Connection& connection, std::string_view script);

enum class ForcedWrites { On, Off };

// Creates an empty database (character set UTF8, dialect 3) at a connection
// string: a plain path makes the file with the embedded engine. Forced
// writes off trades safety on a crash for speed, for throw-away databases.
void createDatabase(const std::string& connectionString, const std::string& user,
                    const std::string& password, ForcedWrites forcedWrites = ForcedWrites::On);

// Attaches to the database and drops it; refused while others are attached.
void dropDatabase(const std::string& connectionString, const std::string& user, const std::string& password);

// Whether the connected database has the table `name` (upper case, as the
// engine keeps unquoted names).
bool hasTable(Connection& connection, const std::string& name);
bool hasProcedure(Connection& connection, const std::string& name);

} // namespace nb::fb
