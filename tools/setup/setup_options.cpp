#include "setup/setup_options.h"

#include <charconv>
#include <cstdlib>

namespace nb::setup {

namespace {

std::int64_t parseCount(const std::string& option, const std::string& text, std::int64_t minimum)
{
    std::int64_t n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || ptr != end || n < minimum)
        throw UsageError(option + " needs a whole number of at least " + std::to_string(minimum)
                         + ", not '" + text + "'");
    return n;
}

} // namespace

std::string processEnvironment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

SetupOptions parseOptions(const std::vector<std::string>& args, const EnvironmentLookup& environment)
{
    SetupOptions options;
    std::optional<std::string> user;
    std::optional<std::string> password;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Options with a value accept both "--name value" and "--name=value".
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        }
        const auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value");
            return args[++i];
        };
        const auto flag = [&] {
            if (inlineValue)
                throw UsageError(name + " takes no value");
            return true;
        };

        if (name == "--demo")
            options.demo = flag();
        else if (name == "--force")
            options.force = flag();
        else if (name == "--scale")
            options.scale = parseCount(name, value(), 1);
        else if (name == "--bench-notes")
            options.benchNotes = parseCount(name, value(), 0);
        else if (name == "--database") {
            options.database = value();
            if (options.database.empty())
                throw UsageError("--database needs a connection string");
        } else if (name == "--user")
            user = value();
        else if (name == "--password")
            password = value();
        else if (name.rfind("-", 0) == 0 && name != "-")
            throw UsageError("unknown option " + name);
        else if (!options.folder.empty())
            throw UsageError("only one workstation folder may be given, not also '" + arg + "'");
        else
            options.folder = arg;
    }

    if (options.folder.empty())
        throw UsageError("no workstation folder given");

    if (!user)
        user = environment("ISC_USER");
    if (!user->empty())
        options.user = *user;
    options.passwordInDefinition = password.has_value();
    options.password = password ? *password : environment("ISC_PASSWORD");
    return options;
}

std::string usageText()
{
    return "usage: notebatch-setup DIR [--demo] [--scale N] [--database CONNECTION]\n"
           "                       [--user U] [--password P] [--force] [--bench-notes N]\n"
           "\n"
           "Makes DIR a NoteBatch workstation folder: the database with its schema, the\n"
           "connection and driver definitions, the rights and workstation files and the\n"
           "check-mark images.\n"
           "\n"
           "  --demo             add demo departments, bank accounts, notes and documents\n"
           "  --scale N          add N benchmark documents of 10 lines each and the\n"
           "                     benchmark account BENCH with its candidate notes\n"
           "  --bench-notes N    candidate notes of BENCH (default 10000)\n"
           "  --database CONN    create the database at this Firebird connection string\n"
           "                     (default: the embedded file DIR/notebatch.fdb)\n"
           "  --user U           database user (default ISC_USER, else SYSDBA)\n"
           "  --password P       database password (default ISC_PASSWORD)\n"
           "  --force            replace a database already in DIR\n";
}

} // namespace nb::setup
