#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace nb {

namespace {

std::string lockFolder()
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtimeDir && *runtimeDir == '/' && ::stat(runtimeDir, &info) == 0 && S_ISDIR(info.st_mode))
        return runtimeDir;
    return "/tmp";
}

std::string sanitisedName(std::string_view name)
{
    constexpr std::size_t maxLength = 200;
    std::string safe;
    for (const char c : name.substr(0, maxLength)) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                             || c == '.' || c == '-' || c == '_';
        safe += allowed ? c : '_';
    }
    return safe;
}

// 0 when the lock was taken, else the error: EWOULDBLOCK while another holds it.
int tryLock(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

std::string SingleInstanceLock::lockFilePath(std::string_view name)
{
    return lockFolder() + "/notebatch-" + std::to_string(::getuid()) + "-" + sanitisedName(name) + ".lock";
}

std::optional<SingleInstanceLock> SingleInstanceLock::tryAcquire(std::string_view name)
{
    const std::string path = lockFilePath(name);
    // Close-on-exec, or every program this one starts would hold the lock too.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "Cannot open the lock file \"" + path + "\"");
    if (const int error = tryLock(fd); error != 0) {
        ::close(fd);
        if (error == EWOULDBLOCK)
            return std::nullopt;
        throw std::system_error(error, std::generic_category(), "Cannot lock \"" + path + "\"");
    }
    return SingleInstanceLock(fd);
}

bool SingleInstanceLock::isHeld(std::string_view name)
{
    // No file, or one we cannot open, means that no program of ours has run.
    const int fd = ::open(lockFilePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = tryLock(fd) == EWOULDBLOCK;
    ::close(fd);
    return held;
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void SingleInstanceLock::release()
{
    // The file stays: removing it could let two holders lock different files.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace nb
