#pragma once

#include <cstddef>
#include <string>

namespace nb::test {

// A small filesystem of its own for one test: a size-limited tmpfs mounted
// on a fresh folder, so that a database on it meets a disk that is really
// full. Mounting needs root (CAP_SYS_ADMIN); where it is refused, mounted()
// is false and whyNot() says why, for the test to skip with.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t megabytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    // The mounted folder, without a trailing '/'; empty when not mounted.
    std::string path() const { return mounted_ ? folder_ : std::string(); }

    // Takes every free byte with a file of its own ...
    void fill();
    // ... and gives them back.
    void release();

private:
    std::string folder_;
    bool mounted_ = false;
    std::string whyNot_;
};

} // namespace nb::test
