#pragma once

#include <filesystem>
#include <string>

namespace nb::fb {

// The embedded engine keeps the lock table of a database in a lock folder,
// /tmp/firebird unless FIREBIRD_LOCK names another, read once per process
// when it first opens a database file. Every process that opens one
// database file must use the same lock folder, or each keeps a lock table
// of its own and together they damage the database; and every user who may
// write the file must be able to write there. A Firebird server that has
// run leaves /tmp/firebird to its own user, so the folder is tied to the
// database instead: kLockFolderName beside the database file.
inline constexpr const char* kLockFolderName = "firebird-lock";

// A connection string without a server part names a file the embedded
// engine opens: "host:/path", "host/port:/path" and "inet://..." do not.
bool namesLocalFile(const std::string& connectionString);

// The lock folder of a database file: beside it, after following links, so
// that every path to one file names one folder.
std::filesystem::path lockFolderOf(const std::string& databaseFile);

// Makes `folder` the lock folder of `databaseFile`, or mends one this user
// owns: writable by the file's owner and, when the file is writable by its
// group, by that group too (set-group-id, so that the engine's lock files
// keep the group). The database's own folder stands in for a file that is
// about to be created. Raises DatabaseError, naming the folder, when this
// user cannot write there.
void prepareLockFolder(const std::filesystem::path& folder, const std::string& databaseFile);

// Before each attachment to `connectionString`: for a local file, sets
// FIREBIRD_LOCK to its prepared lock folder unless FIREBIRD_LOCK is set
// already (the first choice stands, as the engine reads it only once), and
// gives the engine's lock files in the folder it uses their disk blocks
// (lock_file_space.h). True when it set the variable.
bool useLockFolderFor(const std::string& connectionString);

} // namespace nb::fb
