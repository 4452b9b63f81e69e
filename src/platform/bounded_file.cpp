/*
 * Reads a whole workstation file into memory with a size ceiling. The file is opened without
 * blocking, checked by fstat to be a regular file no larger than maxBytes, then read in a loop
 * into a buffer that grows by doubling up to maxBytes + 1. A missing path returns nothing; every
 * other failure throws FileReadError naming the path.
 */
#include "platform/bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb {

namespace {

[[noreturn]] void throwReadError(const std::string& path, const std::string& why)
{
    throw FileReadError("無法讀取檔案 \"" + path + "\"：" + why);
}

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t kMiB = 1024 * 1024;
    // Whole mebibytes read as "N MiB", e.g. 1048576 shows as "1 MiB"; 1000 shows as a byte count.
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " 位元組";
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // Owning the descriptor means each throw after the open still closes it.
    ~FileDescriptor() { ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<std::string> readBoundedFile(const std::string& path, std::size_t maxBytes)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR covers a path whose folder part is a file; it counts as missing, like ENOENT.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throwReadError(path, std::strerror(errno));
    }
    const FileDescriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throwReadError(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throwReadError(path, "它不是一般檔案（而是資料夾、裝置或管線等）");
    const std::string tooLarge = "檔案大於 " + sizeText(maxBytes) + " 的上限，不予讀取";
    if (static_cast<std::size_t>(info.st_size) > maxBytes)
        throwReadError(path, tooLarge);

    // One byte more than allowed tells a file that grew since fstat.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (content.size() > maxBytes)
                throwReadError(path, tooLarge);
            // Example with st_size 100 and maxBytes 1000: the buffer starts at 101 and grows to
            // 202, 404, 808, then 1001; once 1001 bytes are filled the check above throws.
            content.resize(std::min(content.size() * 2, maxBytes + 1));
        }
        // A read interrupted by a signal (EINTR) is simply retried; a return of zero marks the end
        // of the file.
        const auto n = ::read(fd, content.data() + filled, content.size() - filled);
        if (n > 0)
            filled += static_cast<std::size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            throwReadError(path, std::strerror(errno));
    }
    // Drops the unfilled tail, including the spare byte when the file did not grow.
    content.resize(filled);
    return content;
}

} // namespace nb
