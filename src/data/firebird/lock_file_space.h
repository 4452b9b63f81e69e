#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace nb::fb {

// The embedded engine keeps its lock table, its monitoring data, its trace
// settings and its cache of user mappings in files of the lock folder that
// it maps into memory. It
// makes them by setting their size, which on a full disk succeeds with no
// blocks behind the file; the first write into such a mapping then kills
// the process (SIGBUS) instead of failing. So before each attachment the
// files get their blocks here, while a full disk is still an error that can
// be reported: when it fails, the attachment is not tried.
//
// The sizes are the ones the engine maps them at, firebird.conf's
// LockMemSize (which our engine root states) and the fixed sizes of the
// others. A lock table that outgrows its size, or monitoring data that
// outgrows theirs, grows into a sparse tail again; both take many more
// attachments than a workstation opens.
inline constexpr std::size_t kLockTableBytes = 1024 * 1024;
inline constexpr std::size_t kMonitorBytes = 1024 * 1024;
inline constexpr std::size_t kTraceSettingsBytes = 4192;
inline constexpr std::size_t kUserMappingBytes = 1024 * 1024;

// The engine's name for a database file in the names of its lock files:
// the file's device and inode numbers, byte by byte in hexadecimal; empty
// when the file cannot be looked at.
std::string engineFileId(const std::string& databaseFile);

// Gives the engine's mapped files for `databaseFile` in `lockFolder` their
// disk blocks, making the files where they are missing. Raises a disk-full
// DatabaseError naming the file when the disk has no room for them. A file
// this user may not write is left to the engine, which says so itself.
void reserveLockFileSpace(const std::filesystem::path& lockFolder, const std::string& databaseFile);

} // namespace nb::fb
