#pragma once

#include <string>

namespace nb::setup {

// Attaches to the database and drops it; used to take back a database this
// run created on a server. Raises nb::fb::DatabaseError when it cannot.
void dropDatabase(const std::string& connectionString, const std::string& user, const std::string& password);

// Switches forced writes on: the data is loaded without them for speed, and
// the finished database is to survive a crash of the machine.
void enableForcedWrites(const std::string& connectionString, const std::string& user,
                        const std::string& password);

} // namespace nb::setup
