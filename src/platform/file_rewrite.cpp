#include "platform/file_rewrite.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace nb {

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

std::error_code writeAll(int fd, std::string_view content)
{
    for (std::size_t written = 0; written < content.size();) {
        const auto n = ::write(fd, content.data() + written, content.size() - written);
        if (n >= 0)
            written += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            return lastError();
    }
    return {};
}

// The errors of a folder (or a mount) that refuses new names while the file
// itself may still be writable.
bool folderRefused(const std::error_code& error)
{
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted
           || error == std::errc::device_or_resource_busy;
}

std::error_code writeInPlace(const std::filesystem::path& target, std::string_view content)
{
    // Non-blocking so that a FIFO put in the file's place cannot hold us.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    struct stat info {};
    std::error_code error;
    if (::fstat(fd, &info) != 0)
        error = lastError();
    else if (!S_ISREG(info.st_mode))
        error = std::make_error_code(std::errc::invalid_argument);
    if (!error)
        error = writeAll(fd, content);
    if (!error && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0)
        error = lastError();
    if (::close(fd) != 0 && !error)
        error = lastError();
    return error;
}

std::error_code writeBesideAndRename(const std::filesystem::path& target, std::string_view content)
{
    // A link's file lends its permissions: what it keeps from others stays so.
    struct stat existing {};
    const bool existed = ::stat(target.c_str(), &existing) == 0;

    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tempPath = target.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100))
            return lastError();
    }
    if (existed)
        ::fchmod(fd, existing.st_mode & 07777);

    std::error_code error = writeAll(fd, content);
    if (::close(fd) != 0 && !error)
        error = lastError();
    if (!error && ::rename(tempPath.c_str(), target.c_str()) != 0)
        error = lastError();
    if (error)
        ::unlink(tempPath.c_str());
    return error;
}

} // namespace

std::error_code rewriteFile(const std::string& path, std::string_view content)
{
    const std::filesystem::path target = path;
    const std::error_code replaced = writeBesideAndRename(target, content);
    if (!folderRefused(replaced))
        return replaced;
    const std::error_code inPlace = writeInPlace(target, content);
    // A file that does not exist cannot be made in such a folder: the
    // folder's refusal is the reason to report.
    return inPlace == std::errc::no_such_file_or_directory ? replaced : inPlace;
}

} // namespace nb
