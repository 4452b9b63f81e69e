#include "data/firebird/lock_file_space.h"

#include "data/firebird/database_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb::fb {

namespace fs = std::filesystem;

namespace {

// Read and written by every user of the database, as the engine makes them.
constexpr mode_t kLockFileMode = 0660;

void reserve(const fs::path& file, std::size_t bytes)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockFileMode);
    const bool created = fd >= 0;
    const int descriptor = created ? fd : ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return;
    if (created)
        ::fchmod(descriptor, kLockFileMode);
    struct stat info {};
    int error = ::fstat(descriptor, &info) == 0 ? 0 : errno;
    if (error == 0) {
        // A file the engine has grown keeps its whole size.
        const off_t length = std::max(static_cast<off_t>(bytes), info.st_size);
        error = ::posix_fallocate(descriptor, 0, length);
    }
    ::close(descriptor);
    if (error != ENOSPC && error != EDQUOT)
        return;
    // An empty file of ours would only be made again, sparse, by the engine.
    if (created)
        ::unlink(file.c_str());
    throw DatabaseError(std::string(kDiskFullText) + "\nCannot reserve the space of the database engine's lock file "
                            + file.string() + ": " + std::strerror(error),
                        0, {}, DatabaseErrorKind::DiskFull);
}

} // namespace

std::string engineFileId(const std::string& databaseFile)
{
    struct stat info {};
    if (::stat(databaseFile.c_str(), &info) != 0)
        return {};
    unsigned char bytes[sizeof info.st_dev + sizeof info.st_ino];
    std::memcpy(bytes, &info.st_dev, sizeof info.st_dev);
    std::memcpy(bytes + sizeof info.st_dev, &info.st_ino, sizeof info.st_ino);
    std::string id;
    char hex[3];
    for (const unsigned char byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        id += hex;
    }
    return id;
}

void reserveLockFileSpace(const fs::path& lockFolder, const std::string& databaseFile)
{
    reserve(lockFolder / "fb12_trace", kTraceSettingsBytes);
    reserve(lockFolder / "fb_user_mapping", kUserMappingBytes);
    // A database about to be created has no id yet: the engine that makes
    // it makes these two as well.
    const std::string id = engineFileId(databaseFile);
    if (id.empty())
        return;
    reserve(lockFolder / ("fb_lock_" + id), kLockTableBytes);
    reserve(lockFolder / ("fb12_monitor_" + id), kMonitorBytes);
}

} // namespace nb::fb
