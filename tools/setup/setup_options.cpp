/*
 * Turns the command line and a few environment variables into SetupOptions. parseOptions reads the
 * arguments left to right and sets each option as it meets it. It takes one positional argument as
 * the workstation folder and checks the combinations only afterwards, so a clash between options
 * is reported only once every single option has parsed. The database user and password come from
 * the arguments first and from the given environment lookup second. parseCount and splitList hold
 * the value rules of the numeric and list options.
 */
#include "setup/setup_options.h"

#include <charconv>
#include <cstdlib>

namespace nb::setup {

namespace {

// from_chars reads only an optional minus sign and digits, so "12x", "+5", " 5" and an empty text
// all raise. So does a number too large for 64 bits, or one below `minimum`: "--scale 0" fails,
// since its minimum is 1.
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

// "browse,insert" into its names; blanks around a name do not count.
std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // The loop runs once more after the last comma, so the text after it is taken too. For
    // example, " browse,,insert ," gives browse and insert with the empty pieces dropped, and an
    // empty text gives no names.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string name = text.substr(start, comma - start);
        // Only spaces are trimmed, not tabs. For a piece of blanks only, find_first_not_of gives
        // npos, which erases it all; find_last_not_of then gives npos, and npos + 1 wraps to 0.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty())
            names.push_back(name);
        start = comma + 1;
    }
    return names;
}

} // namespace

// An unset variable and a set but empty one both give an empty string, and parseOptions treats the
// two alike.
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
        // Only arguments that start with "--" are split at their first '='. "--user=a=b" gives the
        // value "a=b", while "-x=1" stays whole and is an unknown option.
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
            // Takes the next argument as the value whatever it looks like, so "--user --demo"
            // makes the user "--demo"; the loop then skips that argument.
            return args[++i];
        };
        // A flag with any inline value is refused, even an empty one as in "--demo=".
        const auto flag = [&] {
            if (inlineValue)
                throw UsageError(name + " takes no value");
            return true;
        };

        // A repeated option with a value keeps its last value, and a repeated flag is just set
        // again. A lone "-" is not an option and becomes the folder.
        if (name == "--demo")
            options.demo = flag();
        else if (name == "--force")
            options.force = flag();
        else if (name == "--upgrade-database")
            options.upgradeDatabase = flag();
        else if (name == "--replace")
            options.replace = flag();
        else if (name == "--clerk") {
            options.clerk = value();
            if (options.clerk.empty())
                throw UsageError("--clerk needs the clerk's user name");
        } else if (name == "--rights")
            options.clerkRights = splitList(value());
        else if (name == "--remove")
            options.removeClerk = flag();
        else if (name == "--clerks")
            options.listClerks = flag();
        else if (name == "--backup" || name == "--restore") {
            const std::string file = value();
            if (file.empty())
                throw UsageError(name + " needs a file");
            (name == "--backup" ? options.backupFile : options.restoreFile) = file;
        } else if (name == "--create-database")
            options.createDatabase = flag();
        else if (name == "--scale")
            options.scale = parseCount(name, value(), 1);
        else if (name == "--headers-only")
            options.headersOnly = flag();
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

    // An argument of "" also leaves the folder empty and ends here.
    if (options.folder.empty())
        throw UsageError("no workstation folder given");

    // The operations on the database of an existing workstation: one at a
    // time, and none with the options that make a workstation.
    std::vector<std::string> onExisting;
    // Collected in this order, so the message about two of them names the first two given, in the
    // order upgrade, backup, restore, clerk, clerks.
    if (options.upgradeDatabase)
        onExisting.push_back("--upgrade-database");
    if (!options.backupFile.empty())
        onExisting.push_back("--backup");
    if (!options.restoreFile.empty())
        onExisting.push_back("--restore");
    if (!options.clerk.empty())
        onExisting.push_back("--clerk");
    if (options.listClerks)
        onExisting.push_back("--clerks");
    // With --clerk exactly one of --rights and --remove must come: giving both or neither makes
    // the two sides equal and raises. A --rights with an empty list still counts as given.
    if (!options.clerk.empty() && options.clerkRights.has_value() == options.removeClerk)
        throw UsageError("--clerk NAME needs either --rights LIST or --remove");
    // When both --rights and --remove come without --clerk, the message names --remove.
    if (options.clerk.empty() && (options.clerkRights || options.removeClerk))
        throw UsageError(std::string(options.removeClerk ? "--remove" : "--rights") + " goes with --clerk NAME");
    if (onExisting.size() > 1)
        throw UsageError(onExisting[0] + " and " + onExisting[1] + " cannot be given together");
    // This runs only after the count check, so onExisting[0] is the one operation given.
    if (!onExisting.empty()
        && (options.demo || options.scale || options.force || options.createDatabase || !options.database.empty()))
        throw UsageError(onExisting[0] + " works on the database of the workstation DIR as it is: it takes none "
                         "of --demo, --scale, --force, --database, --create-database");
    if (options.headersOnly && !options.scale)
        throw UsageError("--headers-only goes with --scale");
    if (options.replace && options.restoreFile.empty())
        throw UsageError("--replace goes with --restore FILE");
    if (!options.createsDatabase() && (options.demo || options.scale))
        throw UsageError("--demo and --scale fill a database this run creates: add --create-database, "
                         "or leave out --database for an embedded one");

    // A --user given even as empty is kept as it is, and ISC_USER is not read. An empty user
    // either way leaves options.user at its default and userGiven false.
    if (!user)
        user = environment("ISC_USER");
    if (!user->empty()) {
        options.user = *user;
        options.userGiven = true;
    }
    const std::string environmentPassword = environment("ISC_PASSWORD");
    // The clash is raised only when ISC_PASSWORD is non-empty; an empty one counts the same as
    // unset.
    if (password && !environmentPassword.empty())
        throw UsageError("a password is given both in ISC_PASSWORD and with --password; keep one "
                         "(ISC_PASSWORD keeps it out of the definition file)");
    // Records whether --password appeared at all, even with an empty value; otherwise the password
    // is ISC_PASSWORD, which may be empty.
    options.passwordInDefinition = password.has_value();
    // Read on every run, whether or not a clerk is made.
    options.newClerkPassword = environment("ISC_PASSWORD_NEW");
    options.password = password ? *password : environmentPassword;
    return options;
}

std::string usageText()
{
    return "usage: notebatch-setup DIR [--demo] [--scale N] [--database CONNECTION [--create-database]]\n"
           "                       [--user U] [--password P] [--force] [--bench-notes N] [--headers-only]\n"
           "       notebatch-setup DIR --upgrade-database [--user U] [--password P]\n"
           "       notebatch-setup DIR --backup FILE [--user U] [--password P]\n"
           "       notebatch-setup DIR --restore FILE [--replace] [--user U] [--password P]\n"
           "       notebatch-setup DIR --clerk NAME (--rights LIST | --remove)\n"
           "       notebatch-setup DIR --clerks\n"
           "\n"
           "Makes DIR a NoteBatch workstation folder: the connection and driver\n"
           "definitions, the rights and workstation files and the check-mark images,\n"
           "and the database they name. Without --database the database is a new\n"
           "embedded file in DIR; with it, the workstation joins that database, which\n"
           "must hold the module's tables, and nothing in it is changed. The host\n"
           "program, the module and the sibling programs found beside this tool are\n"
           "copied into DIR, since the host finds everything in its own folder.\n"
           "\n"
           "  --database CONN    the Firebird connection string of the database, such as\n"
           "                     localhost:/var/lib/firebird/3.0/data/notebatch.fdb\n"
           "  --create-database  create the database named by --database with the schema\n"
           "  --demo             add demo departments, bank accounts, notes and documents\n"
           "  --scale N          add N benchmark documents of 10 lines each and the\n"
           "                     benchmark account BENCH with its candidate notes\n"
           "  --bench-notes N    candidate notes of BENCH (default 10000)\n"
           "  --headers-only     the benchmark documents without lines or totals\n"
           "  --user U           database user (default ISC_USER, else SYSDBA)\n"
           "  --password P       database password, kept in the definition file, which is\n"
           "                     then readable by its owner only; better: ISC_PASSWORD in\n"
           "                     the environment of the tool and of the programs\n"
           "  --force            replace the workstation files (and an embedded database)\n"
           "                     already in DIR\n"
           "  --upgrade-database make the database of the workstation DIR keep each note\n"
           "                     on one cashing document, as a database made by this\n"
           "                     version does, and keep the change log NOTEBATCH_LOG with\n"
           "                     its triggers and grants; notes already on several\n"
           "                     documents are named and nothing is changed. Writes no\n"
           "                     file in DIR and changes no data.\n"
           "  --backup FILE      copy the database of the workstation DIR into FILE with\n"
           "                     Firebird's gbak, consistent while others work on it;\n"
           "                     FILE is readable by its owner only\n"
           "  --restore FILE     make the database of the workstation DIR again from the\n"
           "                     backup FILE, validated with gfix -v -full first\n"
           "  --replace          let --restore replace an existing database; one that a\n"
           "                     window or a sibling program has open is never replaced\n"
           "  --clerk NAME       make NAME a clerk of the database of the workstation DIR\n"
           "                     with the operation rights --rights LIST (of browse,\n"
           "                     insert,edit,post,delete,print,agree), or give the clerk\n"
           "                     those rights instead of the ones held; the engine then\n"
           "                     refuses the clerk everything else. Run as the\n"
           "                     administrator (ISC_USER, ISC_PASSWORD). On a server a\n"
           "                     missing user is created with the password in\n"
           "                     ISC_PASSWORD_NEW, else one typed at the terminal\n"
           "  --remove           with --clerk: take the clerk's rights and, on a server,\n"
           "                     drop the user\n"
           "  --clerks           list the clerks of that database with their rights\n"
           "  --help, --version  print this text, or the version, and do nothing else\n";
}

} // namespace nb::setup
