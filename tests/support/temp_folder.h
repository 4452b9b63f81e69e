#pragma once

#include <string>
#include <string_view>

namespace nb::test {

// A fresh folder under TMPDIR (or /tmp), removed with everything in it when
// the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // With a trailing '/'.
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + std::string(name); }

private:
    std::string path_;
};

void writeTextFile(const std::string& path, std::string_view text);
std::string readTextFile(const std::string& path);

} // namespace nb::test
