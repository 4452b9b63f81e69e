/*
 * Finds the running executable's folder by reading the /proc/self/exe link, and falls back to "./"
 * when that fails.
 */
#include "platform/host_dir.h"

#include <filesystem>
#include <system_error>

namespace nb {

std::string HostDir()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace nb
