/*
 * Puts the workstation's programs into its folder and keeps them current. copyPrograms links or
 * copies each listed program found in the source folder, and refreshPrograms replaces only those
 * outOfDate reports as changed, collecting failures rather than stopping. Both fall back on
 * copyWhole when a real copy is needed, and both do nothing when source and folder are the same
 * folder.
 */
#include "setup/workstation_programs.h"

#include "setup/file_output.h"

#include <unistd.h>

namespace nb::setup {

namespace fs = std::filesystem;

namespace {

// A copy under a temporary name first, then a rename over the target, so a
// reader never sees half a program. The copy keeps the original's time,
// which is how a later refresh tells that the original has changed.
void copyWhole(const fs::path& original, const fs::path& target)
{
    // The process id in the temporary name keeps two runs on the same folder from writing the same
    // partial file.
    const fs::path partial = target.string() + ".partial-" + std::to_string(::getpid());
    std::error_code ec;
    fs::copy_file(original, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::last_write_time(partial, fs::last_write_time(original, ec), ec);
    if (!ec)
        fs::rename(partial, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw SetupError("cannot copy " + original.string() + " to " + target.string() + ": " + ec.message());
    }
}

bool outOfDate(const fs::path& original, const fs::path& copy)
{
    std::error_code ec;
    if (!fs::exists(copy, ec))
        return true;
    // A hard link made by copyPrograms is the very same file, so it never counts as out of date.
    if (fs::equivalent(original, copy, ec))
        return false;
    return fs::file_size(original, ec) != fs::file_size(copy, ec)
           || fs::last_write_time(original, ec) != fs::last_write_time(copy, ec);
}

} // namespace

std::vector<fs::path> copyPrograms(const fs::path& from, const fs::path& folder)
{
    std::vector<fs::path> made;
    std::error_code ec;
    if (fs::equivalent(from, folder, ec))
        return made;
    for (const char* name : kWorkstationPrograms) {
        const fs::path original = from / name;
        if (!fs::is_regular_file(original, ec))
            continue;
        const fs::path target = folder / name;
        // The old target goes first, because create_hard_link fails on a name that exists; if
        // linking still fails, for example across file systems, copyWhole makes a real copy.
        fs::remove(target, ec);
        fs::create_hard_link(original, target, ec);
        if (ec)
            copyWhole(original, target);
        made.push_back(target);
    }
    return made;
}

std::vector<std::string> refreshPrograms(const fs::path& from, const fs::path& folder)
{
    std::vector<std::string> failures;
    std::error_code ec;
    if (fs::equivalent(from, folder, ec))
        return failures;
    for (const char* name : kWorkstationPrograms) {
        const fs::path original = from / name;
        if (!fs::is_regular_file(original, ec) || !outOfDate(original, folder / name))
            continue;
        try {
            copyWhole(original, folder / name);
        } catch (const SetupError& e) {
            failures.emplace_back(e.what());
        }
    }
    return failures;
}

} // namespace nb::setup
