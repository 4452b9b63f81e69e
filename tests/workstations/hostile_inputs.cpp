/*
 * Builds each odd state a workstation file can be left in, at the file's own path. put() first
 * clears whatever the previous case left there, then writes bytes, makes a directory, FIFO or
 * link, or links the large comment-first file. putBack() clears the path again and writes the
 * original bytes. The large file is kept in the scratch folder, and hugeFileOf_ records which file
 * it was built for, so it is rebuilt only when a different file asks for it.
 */
#include "workstations/hostile_inputs.h"

#include "platform/ini_text.h"
#include "platform/text_encoding.h"
#include "support/text_files.h"

#include <fstream>
#include <random>
#include <regex>
#include <stdexcept>
#include <sys/stat.h>

namespace nb::test {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHugeBytes = 120 * 1024 * 1024;
constexpr int kDeepLevels = 100'000;
// "全部門" in Big5: bytes that are not UTF-8.
constexpr const char* kBig5Text = "\xa5\xfe\xb3\xa1\xaa\xf9";

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

std::string randomBytes()
{
    // A fixed seed, so every run writes the same 4,096 bytes.
    std::mt19937 dice(18);
    std::string bytes(4096, '\0');
    for (char& c : bytes)
        c = static_cast<char>(dice() & 0xFF);
    return bytes;
}

std::string utf16(const std::string& text, bool withMark)
{
    const std::optional<std::string> encoded = encodeText(text, TextEncoding::Utf16LE);
    if (!encoded)
        throw std::invalid_argument("not UTF-8");
    // With the mark, the encoder's output is kept whole; without it, the first two bytes (the byte
    // order mark) are cut.
    return withMark ? *encoded : encoded->substr(2);
}

// The file with its principal value replaced by `value`.
std::string withValue(const WorkstationFile& file, const std::string& original, const std::string& value)
{
    if (file.syntax == Syntax::Ini)
        return ini::withValue(original, file.section, file.key, value);
    // The first row's attribute, found by its name.
    const std::regex attribute(std::string(" ") + file.key + "=\"[^\"]*\"");
    std::smatch found;
    if (!std::regex_search(original, found, attribute))
        throw std::invalid_argument(std::string(file.name) + " has no " + file.key);
    // The value goes in unescaped; for example, ` DEP_NO="A200"` becomes ` DEP_NO="DDDDDDDDDDD"`
    // with everything around it unchanged.
    return found.prefix().str() + " " + file.key + "=\"" + value + "\"" + found.suffix().str();
}

std::string deeplyNested()
{
    std::string text = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">";
    // Each level adds "<a>" and "</a>", 3 + 4 = 7 bytes, so 100,000 levels need 700,000 bytes; the
    // 20 spare bytes cover the closing tag.
    text.reserve(text.size() + kDeepLevels * 7 + 20);
    for (int i = 0; i < kDeepLevels; ++i)
        text += "<a>";
    for (int i = 0; i < kDeepLevels; ++i)
        text += "</a>";
    return text + "</DATAPACKET>";
}

} // namespace

const char* nameOf(Input input)
{
    switch (input) {
    case Input::Missing: return "Missing";
    case Input::Empty: return "Empty";
    case Input::Truncated: return "Truncated";
    case Input::RandomBytes: return "RandomBytes";
    case Input::Directory: return "Directory";
    case Input::Fifo: return "Fifo";
    case Input::DevZero: return "DevZero";
    case Input::CommentsFirst: return "CommentsFirst";
    case Input::Utf16WithMark: return "Utf16WithMark";
    case Input::Utf16WithoutMark: return "Utf16WithoutMark";
    case Input::Big5: return "Big5";
    case Input::OverWidth: return "OverWidth";
    case Input::DeepXml: return "DeepXml";
    }
    return "?";
}

void HostileFiles::put(const fs::path& path, const WorkstationFile& file, const std::string& original, Input input)
{
    // remove_all also clears a directory or FIFO from the last case, and removes a symlink without
    // touching /dev/zero.
    fs::remove_all(path);
    switch (input) {
    case Input::Missing: return;
    case Input::Empty: return writeBytes(path, "");
    // Half, rounded down: a 101-byte file keeps its first 50 bytes.
    case Input::Truncated: return writeBytes(path, original.substr(0, original.size() / 2));
    case Input::RandomBytes: return writeBytes(path, randomBytes());
    case Input::Directory: fs::create_directory(path); return;
    case Input::Fifo:
        if (::mkfifo(path.c_str(), 0644) != 0)
            throw std::runtime_error("mkfifo failed");
        return;
    // A read of this path never reaches an end.
    case Input::DevZero: fs::create_symlink("/dev/zero", path); return;
    case Input::CommentsFirst: return linkHugeFile(path, file, original);
    case Input::Utf16WithMark: return writeBytes(path, utf16(original, true));
    case Input::Utf16WithoutMark: return writeBytes(path, utf16(original, false));
    case Input::Big5: return writeBytes(path, withValue(file, original, kBig5Text));
    case Input::OverWidth: return writeBytes(path, withValue(file, original, file.overWidth));
    case Input::DeepXml: return writeBytes(path, deeplyNested());
    }
}

void HostileFiles::putBack(const fs::path& path, const std::string& original)
{
    fs::remove_all(path);
    writeBytes(path, original);
}

// Made at run time (never kept in the repository), once per file: the
// cases of one file follow each other.
void HostileFiles::linkHugeFile(const fs::path& path, const WorkstationFile& file, const std::string& original)
{
    const fs::path huge = scratch_ / "huge";
    if (hugeFileOf_ != file.name) {
        // Cleared before writing, so a write that throws part-way does not leave the half-built
        // file marked as ready for reuse.
        hugeFileOf_.clear();
        std::ofstream out(huge, std::ios::binary | std::ios::trunc);
        std::string rest = original;
        if (file.syntax == Syntax::DataPacket) {
            // After the XML declaration, where comments may stand.
            const auto declarationEnd = original.find("?>");
            // Without a declaration the split is 0, and the comments come before all of the
            // content.
            const std::size_t split = declarationEnd == std::string::npos ? 0 : declarationEnd + 2;
            out << original.substr(0, split);
            rest = original.substr(split);
        }
        const std::string line = file.syntax == Syntax::Ini ? ";" + std::string(78, '-') + "\n"
                                                            : "<!-- " + std::string(70, 'x') + " -->\n";
        std::string block;
        // An INI comment line is 80 bytes, so the block grows to 13,108 lines, which is 1,048,640
        // bytes.
        while (block.size() < (1 << 20))
            block += line;
        // The loop stops once at least 120 MiB is written: 120 blocks of the INI line make
        // 125,836,800 bytes.
        for (std::size_t written = 0; written < kHugeBytes; written += block.size())
            out << block;
        out << rest;
        if (!out.flush())
            throw std::runtime_error("cannot write " + huge.string());
        hugeFileOf_ = file.name;
    }
    // put() already removed the path, so the link can be made. putBack() later removes only this
    // link, and the shared file stays for the next case.
    fs::create_hard_link(huge, path);
}

} // namespace nb::test
