/*
 * Builds the version line and answers the help and version options wherever they appear on the
 * command line. It returns exit status 0 when it answered, and nothing otherwise.
 */
#include "platform/program_info.h"

#include <ostream>

namespace nb {

std::string versionLine(std::string_view program)
{
    return std::string(program) + " (NoteBatch) " + NB_VERSION;
}

std::optional<int> answerInfoRequest(const std::vector<std::string>& args, std::string_view program,
                                     std::string_view usage, std::ostream& out)
{
    const auto given = [&args](std::string_view option) {
        for (const auto& arg : args)
            if (arg == option)
                return true;
        return false;
    };
    // Help is checked first, so a command line that has both --help and --version prints only the
    // usage.
    if (given("--help") || given("-h")) {
        out << usage;
        return 0;
    }
    if (given("--version")) {
        out << versionLine(program) << "\n";
        return 0;
    }
    return std::nullopt;
}

} // namespace nb
