#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nb {

// A named lock that a running program holds to mark itself as running,
// e.g. "TFormPrintPick" for the print program. It is an flock on a per-user
// file, so the kernel drops it when the holder dies, however it ends.
class SingleInstanceLock {
public:
    // The lock, or nothing when another holder has it already. Raises
    // std::system_error when the lock file cannot be opened.
    static std::optional<SingleInstanceLock> tryAcquire(std::string_view name);
    // Whether some process, this one included, holds the lock now.
    static bool isHeld(std::string_view name);
    // Under $XDG_RUNTIME_DIR, else /tmp: "notebatch-<uid>-<name>.lock", the
    // name reduced to letters, digits, '.', '-' and '_'.
    static std::string lockFilePath(std::string_view name);

    ~SingleInstanceLock();
    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    explicit SingleInstanceLock(int fd) : m_fd(fd) {}
    void release();

    int m_fd = -1;
};

} // namespace nb
