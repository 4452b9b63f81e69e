#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nb::test {

// Things an administrator's mistake or a hostile user can put where a
// workstation file belongs.
enum class Hostile { Fifo, DevZeroLink, Oversized, Directory };

inline const char* nameOf(Hostile kind)
{
    switch (kind) {
    case Hostile::Fifo: return "Fifo";
    case Hostile::DevZeroLink: return "DevZeroLink";
    case Hostile::Oversized: return "Oversized";
    case Hostile::Directory: return "Directory";
    }
    return "?";
}

// An oversized file is one byte over `limit`, sparse so that making it costs
// nothing.
inline void makeHostile(const std::string& path, Hostile kind, std::size_t limit)
{
    switch (kind) {
    case Hostile::Fifo:
        if (::mkfifo(path.c_str(), 0666) != 0)
            throw std::runtime_error("mkfifo failed");
        return;
    case Hostile::DevZeroLink:
        std::filesystem::create_symlink("/dev/zero", path);
        return;
    case Hostile::Oversized: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(limit + 1)) != 0)
            throw std::runtime_error("cannot make an oversized file");
        ::close(fd);
        return;
    }
    case Hostile::Directory:
        std::filesystem::create_directory(path);
        return;
    }
}

// A reader that waits on a FIFO would hang the test; after a few seconds
// this opens and closes its writing end, so such a reader sees an empty
// file and the test fails instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path)
        : thread_([this, path = std::move(path)] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
              while (!done_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  if (std::chrono::steady_clock::now() < deadline)
                      continue;
                  // Succeeds only while a reader has the FIFO open.
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              }
          })
    {
    }
    ~FifoWatchdog()
    {
        done_ = true;
        thread_.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace nb::test
