#include "data/firebird/lock_folder.h"

#include "data/firebird/database_error.h"
#include "data/firebird/lock_file_space.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb::fb {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(const fs::path& folder, const std::string& databaseFile, const std::string& why)
{
    throw DatabaseError("Cannot use the lock folder " + folder.string() + " of the database " + databaseFile + ": "
                        + why);
}

} // namespace

bool namesLocalFile(const std::string& connectionString)
{
    return !connectionString.empty()
        && (connectionString.front() == '/' || connectionString.find(':') == std::string::npos);
}

fs::path lockFolderOf(const std::string& databaseFile)
{
    return fs::weakly_canonical(fs::absolute(databaseFile)).parent_path() / kLockFolderName;
}

void prepareLockFolder(const fs::path& folder, const std::string& databaseFile)
{
    // Permissions follow the database file, or the folder a new one goes in.
    struct stat model {};
    const bool exists = ::stat(databaseFile.c_str(), &model) == 0;
    if (!exists && ::stat(folder.parent_path().c_str(), &model) != 0)
        refuse(folder, databaseFile, std::strerror(errno));
    // Run as root, the engine gives every lock file it touches to the
    // firebird user, and the database's owner can no longer open it.
    const uid_t self = ::geteuid();
    if (self == 0 && exists && model.st_uid != 0) {
        const passwd* owner = ::getpwuid(model.st_uid);
        const std::string name = owner ? owner->pw_name : std::to_string(model.st_uid);
        refuse(folder, databaseFile,
               "it is " + name + "'s database, and run as root the engine would give its lock files to the "
                   "firebird user, locking " + name + " out; run this as " + name + " (runuser -u " + name
                   + " -- ...)");
    }
    const bool shared = (model.st_mode & S_IWGRP) != 0;
    const mode_t wanted = S_IRWXU | (shared ? S_IRWXG | S_ISGID : 0);

    const bool created = ::mkdir(folder.c_str(), S_IRWXU) == 0;
    if (!created && errno != EEXIST)
        refuse(folder, databaseFile,
               std::string(std::strerror(errno)) + "; let the database's owner open it once, which makes the folder");
    struct stat current {};
    if (::lstat(folder.c_str(), &current) != 0 || !S_ISDIR(current.st_mode))
        refuse(folder, databaseFile, "it is not a folder");

    if (created) {
        // Root making it for someone else's database gives it to that owner;
        // a group this user is not in (EPERM) stays as it was.
        if (::chown(folder.c_str(), self == 0 ? model.st_uid : static_cast<uid_t>(-1), model.st_gid) != 0
            && errno != EPERM)
            refuse(folder, databaseFile, std::strerror(errno));
        ::chmod(folder.c_str(), wanted);
    } else if (current.st_uid == self && (current.st_mode & wanted) != wanted) {
        // One this user made before, perhaps with fewer rights: only added to.
        ::chmod(folder.c_str(), (current.st_mode & 07777) | wanted);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        refuse(folder, databaseFile,
               std::string(std::strerror(errno))
                   + "; every user who opens the database must be able to write there: give them the "
                     "database's group, and the folder that group's write permission");
}

bool useLockFolderFor(const std::string& connectionString)
{
    if (!namesLocalFile(connectionString))
        return false;
    const char* chosen = std::getenv("FIREBIRD_LOCK");
    if (chosen && *chosen) {
        reserveLockFileSpace(chosen, connectionString);
        return false;
    }
    const fs::path folder = lockFolderOf(connectionString);
    prepareLockFolder(folder, connectionString);
    reserveLockFileSpace(folder, connectionString);
    return ::setenv("FIREBIRD_LOCK", folder.c_str(), 1) == 0;
}

} // namespace nb::fb
