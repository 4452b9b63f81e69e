#pragma once

#include <filesystem>
#include <string>

namespace nb::test {

// What an administrator's mistake, another program or a hostile user can
// leave where a workstation file belongs.
enum class Input {
    Missing,
    Empty,
    Truncated,       // the first half of the real file
    RandomBytes,
    Directory,
    Fifo,
    DevZero,         // a link to /dev/zero
    CommentsFirst,   // 120 MB of comment lines, then the real content
    Utf16WithMark,
    Utf16WithoutMark,
    Big5,            // the file's principal value in Big5 rather than UTF-8
    OverWidth,       // the file's principal value longer than its field holds
    DeepXml,         // elements nested 100,000 levels
};

const char* nameOf(Input input);

// How a file is written, which decides what each input looks like.
enum class Syntax { Ini, DataPacket, Binary };

// A workstation file and its principal value: an INI section and key, or a
// field of a data packet's first row.
struct WorkstationFile {
    const char* name;
    Syntax syntax;
    const char* section = "";
    const char* key = "";
    // A value longer than the key or the field may hold.
    std::string overWidth{};
};

// Puts `input` in the place of `original` (the file as it should be) at
// `path`; putBack() restores the original. The 120 MB file is made once per
// file and reused while the same file is asked for.
class HostileFiles {
public:
    explicit HostileFiles(std::filesystem::path scratch) : scratch_(std::move(scratch)) {}

    void put(const std::filesystem::path& path, const WorkstationFile& file, const std::string& original,
             Input input);
    static void putBack(const std::filesystem::path& path, const std::string& original);

private:
    void linkHugeFile(const std::filesystem::path& path, const WorkstationFile& file, const std::string& original);

    std::filesystem::path scratch_;
    std::string hugeFileOf_;
};

} // namespace nb::test
