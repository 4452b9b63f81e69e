#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace nb::fuzz {

// Stops the run with the input saved, for a property that does not hold.
[[noreturn]] inline void fail(const std::string& what)
{
    std::fprintf(stderr, "property violated: %s\n", what.c_str());
    std::abort();
}

// A folder of this process's own for the files a target reads, made once
// and reused by every input (removed when the process ends normally).
inline const std::filesystem::path& scratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "nb-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline std::string writeScratchFile(const std::string& name, std::string_view content)
{
    const std::string path = (scratchFolder() / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(content.data(), std::streamsize(content.size()));
    return path;
}

// Splits the input at the first NUL: the part before it, and the rest.
inline std::pair<std::string_view, std::string_view> splitAtNul(std::string_view input)
{
    const auto nul = input.find('\0');
    if (nul == std::string_view::npos)
        return {{}, input};
    return {input.substr(0, nul), input.substr(nul + 1)};
}

// An input for the INI targets: "section NUL key NUL file content"; without
// NULs the whole input is the file, read for [privite] USERID.
struct ProfileInput {
    std::string_view section;
    std::string_view key;
    std::string_view content;
};

inline ProfileInput profileInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [section, rest] = splitAtNul(input);
    auto [key, content] = splitAtNul(rest);
    if (section.empty() && key.empty())
        section = "privite", key = "USERID";
    return {section, key, content};
}

} // namespace nb::fuzz
