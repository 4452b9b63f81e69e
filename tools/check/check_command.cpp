/*
 * Implements the check program's command line: it answers --help and --version, takes the
 * workstation folder from the arguments, and loads the Lodmar connection definition from that
 * folder. It then runs checkBooks and prints the report as text or JSON. Any failure on the way,
 * such as a bad argument, a missing folder or definition file, or a database error, becomes one
 * message on the error stream, also as JSON on the output under --json, and exit status
 * kCheckImpossible. Otherwise the status tells whether the report holds findings.
 */
#include "check/check_command.h"

#include "check/check_books.h"
#include "check/report_printer.h"
#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/engine_root.h"
#include "platform/host_dir.h"
#include "platform/program_info.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace nb::check {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "notebatch-check";
constexpr const char* kUsage =
    "usage: notebatch-check [WORKSTATION_DIR] [--json]\n"
    "  Checks the books of the workstation's database (the connection definition\n"
    "  Lodmar of WORKSTATION_DIR, default the program's own folder) in one read-only\n"
    "  snapshot, and changes nothing: notes cashed twice, lines against their notes,\n"
    "  document totals against their lines, vouchers against their documents, vouchers\n"
    "  owed or stale, date counters behind the numbers stored. One line per finding;\n"
    "  --json prints the same as a JSON object.\n"
    "  Exit status: 0 the books agree, 1 findings, 2 the check could not be made.\n"
    "  --help, --version print this text, or the version, and do nothing else.\n";

// Refusals of arguments or workstation; the std::exception handler in runBooksCheck reports them
// like any other failure.
class CheckRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The workstation folder named on the command line, if any.
std::optional<std::string> folderArgument(const std::vector<std::string>& args)
{
    std::optional<std::string> folder;
    // "--json" may stand anywhere and is skipped. Any other dash argument is refused, and so is a
    // second folder: "dir --json" gives "dir", "a b" is refused.
    for (const std::string& arg : args) {
        if (arg == "--json")
            continue;
        if (arg.starts_with("-"))
            throw CheckRefused("unknown option " + arg + "\n" + kUsage);
        if (folder)
            throw CheckRefused("one workstation folder at a time\n" + std::string(kUsage));
        folder = arg;
    }
    return folder;
}

// The workstation's connection definition, and the engine its programs use.
fb::ConnectionDefinition workstationDefinition(const std::optional<std::string>& given)
{
    // Without a folder, the definition is found as the folder's programs find it.
    const std::string folder = given ? *given : fb::definitionFolder();
    // Filesystem errors go into ec rather than throwing, so an unreadable path is refused as no
    // folder.
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw CheckRefused(folder + " is no folder");
    if (!fs::is_regular_file(fs::path(folder) / "dbxconnections.ini", ec))
        throw CheckRefused(folder + " holds no workstation (no dbxconnections.ini)");
    // An embedded database is shared with the folder's programs, as they open it.
    std::string programs = given ? *given : HostDir();
    // Ends the programs folder with a slash before it is handed on as a directory prefix.
    if (programs.back() != '/')
        programs += '/';
    // Set before the definition is loaded and the connection made, so the connection uses the
    // engine found in the programs' folder if there is one.
    fb::useEngineRootIfPresent(programs);
    return fb::ConnectionDefinition::loadFrom(folder, "Lodmar");
}

} // namespace

int runBooksCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (const auto answered = answerInfoRequest(args, kProgram, kUsage, out))
        return *answered;
    // Known before anything else, so that a script hears of a usage error too.
    const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
    // One path for every failure: the reason goes to the error stream, and under --json a JSON
    // error goes to the output as well.
    const auto couldNotCheck = [&](const std::string& reason) {
        err << kProgram << ": could not check the books: " << reason << "\n";
        if (json)
            printJsonError(reason, out);
        return kCheckImpossible;
    };
    try {
        // Arguments and the folder are checked before the connection exists, so a usage error
        // never touches a database.
        fb::Connection connection("Lodmar", workstationDefinition(folderArgument(args)));
        const CheckReport report = checkBooks(connection);
        if (json)
            printJson(report, out);
        else
            printText(report, out);
        // Any finding at all, whatever its kind, makes the exit status kBooksDisagree.
        return report.findings.empty() ? kBooksAgree : kBooksDisagree;
    } catch (const fb::DatabaseError& error) {
        // Database errors are caught first so their message carries that prefix.
        return couldNotCheck(std::string("database error: ") + error.what());
    } catch (const std::exception& error) {
        return couldNotCheck(error.what());
    }
}

} // namespace nb::check
