/*
 * Mounts a size-limited tmpfs on a fresh temporary folder, then fills and frees it through one
 * filler file. The constructor keeps its failures in whyNot_ instead of throwing, and the
 * destructor undoes only the steps that succeeded.
 */
#include "support/small_disk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace nb::test {

namespace {
constexpr const char* kFiller = "/filler";
} // namespace

SmallDisk::SmallDisk(std::size_t megabytes)
{
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "nb-disk-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        whyNot_ = std::string("cannot make a folder to mount on: ") + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    const std::string options = "size=" + std::to_string(megabytes) + "m,mode=0755";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        mounted_ = true;
    else
        whyNot_ = std::string("cannot mount a small tmpfs here (it needs root): ") + std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
    if (!folder_.empty())
        ::rmdir(folder_.c_str());
}

void SmallDisk::fill()
{
    const int fd = ::open((folder_ + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot fill the small disk: " + std::string(std::strerror(errno)));
    // Large pieces first, then ever smaller ones into what is left.
    std::vector<char> block(1 << 20, 'x');
    // Each size, halving from 1 MiB down to 512 bytes, is written until a write falls short. The
    // space left under a large piece is then still taken in smaller ones.
    for (std::size_t size = block.size(); size >= 512; size /= 2)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
}

// Deleting the filler gives back its space.
void SmallDisk::release()
{
    ::unlink((folder_ + kFiller).c_str());
}

} // namespace nb::test
