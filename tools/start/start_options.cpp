/*
 * Reads notebatch-start's command line into StartOptions and works out which workstation folder to
 * open. An explicit --workstation wins; otherwise NOTEBATCH_WORKSTATION, then the XDG data folder
 * or HOME, supply the default. The result is made absolute and normalised, and --demo without an
 * explicit folder moves to a sibling folder ending in -demo.
 */
#include "start/start_options.h"

namespace nb::start {

namespace fs = std::filesystem;

namespace {

fs::path ownWorkstation(const setup::EnvironmentLookup& environment)
{
    const std::string dataHome = environment("XDG_DATA_HOME");
    // A relative value is to be ignored, as if it were unset.
    if (!dataHome.empty() && fs::path(dataHome).is_absolute())
        return fs::path(dataHome) / "notebatch" / "workstation";
    const std::string home = environment("HOME");
    if (home.empty())
        throw setup::UsageError("neither XDG_DATA_HOME nor HOME tells where your workstation belongs; "
                                "name it with --workstation DIR");
    // With HOME=/home/u and no usable XDG_DATA_HOME, this gives
    // /home/u/.local/share/notebatch/workstation.
    return fs::path(home) / ".local" / "share" / "notebatch" / "workstation";
}

} // namespace

StartOptions parseStartOptions(const std::vector<std::string>& args, const setup::EnvironmentLookup& environment)
{
    StartOptions options;
    bool named = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--demo")
            options.demo = true;
        else if (arg == "--no-notice")
            continue; // kept for menu entries that still pass it: no start shows a notice of its own now
        else if (arg == "--workstation" || arg.rfind("--workstation=", 0) == 0) {
            std::string value;
            if (arg == "--workstation") {
                if (i + 1 >= args.size())
                    throw setup::UsageError("--workstation needs a folder");
                // The separate form takes the next argument as the folder and skips past it, so
                // `--workstation --demo` names a folder called --demo.
                value = args[++i];
            } else {
                // The joined form keeps everything after the first equals sign, so
                // `--workstation=` is refused as empty just below.
                value = arg.substr(arg.find('=') + 1);
            }
            if (value.empty())
                throw setup::UsageError("--workstation needs a folder");
            options.workstation = value;
            named = true;
        } else {
            throw setup::UsageError("unknown argument " + arg);
        }
    }
    if (options.workstation.empty()) {
        const std::string named = environment("NOTEBATCH_WORKSTATION");
        options.workstation = named.empty() ? ownWorkstation(environment) : fs::path(named);
    }
    options.workstation = fs::absolute(options.workstation).lexically_normal();
    // Only a folder that was not named on the command line gets the suffix. For example,
    // /home/u/.local/share/notebatch/workstation becomes
    // /home/u/.local/share/notebatch/workstation-demo, and a folder from NOTEBATCH_WORKSTATION
    // gets the suffix too. A folder given with --workstation is used as it stands, even with
    // --demo.
    if (options.demo && !named)
        options.workstation += "-demo";
    return options;
}

std::string startUsageText()
{
    return "usage: notebatch-start [--workstation DIR] [--demo]\n"
           "\n"
           "Opens the cashing window 應收票據批次兌現 on a workstation folder. The first\n"
           "start makes the folder, with an embedded database and its own copies of\n"
           "the programs, and says where it is on standard output; later starts open\n"
           "it, bringing its programs up to date with the installed ones first.\n"
           "\n"
           "  --workstation DIR  the workstation folder (default: NOTEBATCH_WORKSTATION,\n"
           "                     else $XDG_DATA_HOME/notebatch/workstation, which is\n"
           "                     ~/.local/share/notebatch/workstation unless set)\n"
           "  --demo             open a demo workstation: without --workstation the one\n"
           "                     beside the workstation folder, named after it with\n"
           "                     \"-demo\"; made with demo data when it does not exist\n"
           "  --help, --version  print this text, or the version, and do nothing else\n"
           "\n"
           "  Exit status: that of the window's host program, 1 when the workstation\n"
           "  cannot be made or opened, 2 for a command line it cannot act on.\n";
}

} // namespace nb::start
