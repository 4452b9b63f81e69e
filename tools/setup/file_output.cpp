/*
 * Writes whole files for the setup tool and turns each failure into a SetupError that names the
 * path. One function passes the work to rewriteFile; the other makes the file anew with owner-only
 * permissions and writes it with plain POSIX calls.
 */
#include "setup/file_output.h"

#include "platform/file_rewrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nb::setup {

void writeFileContents(const std::filesystem::path& path, const std::string& contents)
{
    if (const std::error_code error = rewriteFile(path.string(), contents))
        throw SetupError("cannot write " + path.string() + ": " + error.message());
}

void writeOwnerOnlyFile(const std::filesystem::path& path, const std::string& contents)
{
    const auto fail = [&path](int error) {
        throw SetupError("cannot write " + path.string() + ": " + std::strerror(error));
    };
    // A new file, not the old one truncated: an old file may be readable by others.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail(errno);
    // O_EXCL fails if anything put a file back at the path after the unlink, and O_NOFOLLOW
    // refuses a symbolic link there; the 0600 mode holds from the moment the file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(errno);
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            fail(error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        fail(errno);
}

} // namespace nb::setup
