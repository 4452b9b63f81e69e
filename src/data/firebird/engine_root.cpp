/*
 * Prepares and selects a Firebird root folder whose engine runs in Classic mode.
 * createClassicEngineRoot writes firebird.conf with the lock table size from lock_file_space.h and
 * links in the installation's shared files. useEngineRootIfPresent later points FIREBIRD at such a
 * folder beside the host program.
 */
#include "data/firebird/engine_root.h"

#include "data/firebird/lock_file_space.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace nb::fb {

namespace fs = std::filesystem;

std::string installedEngineRoot()
{
    // A macro the build defines, so the path is fixed when the program is compiled.
    return NB_FIREBIRD_INSTALLED_ROOT;
}

void createClassicEngineRoot(const std::string& folder, const std::string& installation)
{
    const fs::path root(folder);
    try {
        fs::create_directories(root);
        {
            // The stream lives in its own block so it is closed before the links are made; trunc
            // drops any earlier settings.
            std::ofstream conf(root / "firebird.conf", std::ios::trunc);
            conf << "# Classic mode lets several processes open one embedded database.\n"
                    "ServerMode = Classic\n"
                    "# The size the programs reserve for the lock table before the engine maps it.\n"
                    "LockMemSize = "
                 << kLockTableBytes << "\n";
            // Without this check a failed write would leave a root that does not select Classic
            // mode.
            if (!conf.flush())
                throw std::runtime_error("cannot write firebird.conf");
        }
        for (const char* borrowed : {"plugins", "intl", "firebird.msg", "plugins.conf"}) {
            const fs::path target = fs::path(installation) / borrowed;
            if (!fs::exists(target))
                throw std::runtime_error("the installation lacks " + target.string());
            const fs::path link = root / borrowed;
            // create_symlink fails on an existing name, so an old link or copy is removed first;
            // this is what lets a second run repair the folder.
            fs::remove_all(link);
            fs::create_symlink(target, link);
        }
    } catch (const std::exception& failure) {
        throw std::runtime_error("Cannot prepare the Firebird root '" + folder + "': " + failure.what());
    }
}

bool useEngineRootIfPresent(const std::string& hostDir)
{
    const char* current = std::getenv("FIREBIRD");
    // A FIREBIRD the user already set wins, and false tells the caller nothing changed.
    if (current && *current)
        return false;
    const fs::path root = fs::path(hostDir) / "firebird";
    std::error_code ignored;
    if (!fs::is_regular_file(root / "firebird.conf", ignored))
        return false;
    return ::setenv("FIREBIRD", root.c_str(), 1) == 0;
}

} // namespace nb::fb
