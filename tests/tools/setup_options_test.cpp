/*
 * Checks how parseOptions turns a notebatch-setup command line and an environment lookup into
 * SetupOptions, or into a UsageError. environmentOf builds the lookup from a map and answers an
 * empty string for any name not in it, so each case states exactly which ISC_ variables exist. The
 * tests cover both the separate and the = spelling of valued options, how user and password fall
 * back to ISC_USER and ISC_PASSWORD, when a named database is created, and the backup and restore
 * files. RejectedCommandLine feeds each bad line in and requires a UsageError whose text contains
 * a given fragment.
 */
#include "setup/setup_options.h"

#include <gtest/gtest.h>

#include <map>

namespace nb::setup {
namespace {

EnvironmentLookup environmentOf(std::map<std::string, std::string> variables)
{
    // The map is captured by value, so the lookup stays valid after the caller's map is gone.
    return [variables](const std::string& name) {
        const auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
    };
}

TEST(SetupOptions, ReadsEveryOptionInBothSpellings)
{
    // Valued options appear both as separate words and in the --name=value form; --bench-notes 0
    // shows that zero is accepted there, while --scale 0 is rejected further down.
    const SetupOptions o = parseOptions({"--demo", "ws", "--scale", "100", "--database=localhost:/data/x.fdb",
                                         "--create-database", "--user", "CLERK", "--password=pw", "--force", "--bench-notes", "0",
                                         "--headers-only"},
                                        environmentOf({}));
    EXPECT_EQ(o.folder, "ws");
    EXPECT_TRUE(o.demo);
    EXPECT_EQ(o.scale, 100);
    EXPECT_EQ(o.database, "localhost:/data/x.fdb");
    EXPECT_EQ(o.user, "CLERK");
    EXPECT_EQ(o.password, "pw");
    EXPECT_TRUE(o.force);
    EXPECT_TRUE(o.createDatabase);
    EXPECT_EQ(o.benchNotes, 0);
    EXPECT_TRUE(o.headersOnly);
}

TEST(SetupOptions, CredentialsFallBackToTheEnvironmentButOnlyAGivenPasswordIsKept)
{
    // passwordInDefinition says whether the password is to be kept in the definition file, which
    // per these cases happens only when it was given on the command line.
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        std::string user;
        std::string password;
        bool passwordInDefinition;
    };
    // Traced: no options and no environment give SYSDBA with no password; ISC_PASSWORD supplies
    // the password but is never kept; --user overrides ISC_USER; and --password= with an empty
    // value still counts as given, so it is kept even though empty.
    const Case cases[] = {
        {{"ws"}, {}, "SYSDBA", "", false},
        {{"ws"}, {{"ISC_USER", "ENVUSER"}, {"ISC_PASSWORD", "envpw"}}, "ENVUSER", "envpw", false},
        {{"ws", "--user", "U"}, {{"ISC_USER", "ENVUSER"}, {"ISC_PASSWORD", "envpw"}}, "U", "envpw", false},
        {{"ws", "--user", "U", "--password", "p"}, {{"ISC_USER", "ENVUSER"}}, "U", "p", true},
        {{"ws", "--password="}, {}, "SYSDBA", "", true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        const SetupOptions o = parseOptions(c.args, environmentOf(c.environment));
        EXPECT_EQ(o.user, c.user);
        EXPECT_EQ(o.password, c.password);
        EXPECT_EQ(o.passwordInDefinition, c.passwordInDefinition);
    }
}

TEST(SetupOptions, APasswordBothInTheEnvironmentAndOnTheCommandLineIsRefused)
{
    // A password from two sources is a usage error rather than one of them silently winning.
    EXPECT_THROW(parseOptions({"ws", "--password", "p"}, environmentOf({{"ISC_PASSWORD", "envpw"}})), UsageError);
}

TEST(SetupOptions, OnlyAnExplicitChoiceCreatesANamedDatabase)
{
    // A folder alone means the embedded default, which is created; naming --database means joining
    // that database unless --create-database is added.
    EXPECT_TRUE(parseOptions({"ws"}, environmentOf({})).createsDatabase()) << "the embedded default";
    EXPECT_FALSE(parseOptions({"ws", "--database", "h:/x.fdb"}, environmentOf({})).createsDatabase());
    EXPECT_TRUE(
        parseOptions({"ws", "--database", "h:/x.fdb", "--create-database"}, environmentOf({})).createsDatabase());
}

TEST(SetupOptions, BackupAndRestoreNameTheirFile)
{
    EXPECT_EQ(parseOptions({"ws", "--backup=/b/nb.fbk"}, environmentOf({})).backupFile, "/b/nb.fbk");
    const SetupOptions restore = parseOptions({"ws", "--restore", "nb.fbk", "--replace"}, environmentOf({}));
    EXPECT_EQ(restore.restoreFile, "nb.fbk");
    EXPECT_TRUE(restore.replace);
}

struct RejectedLine {
    std::vector<std::string> args;
    std::string message;
};

// Google Test calls this to print a parameter in failure messages, so each case shows as the
// command line it stands for.
void PrintTo(const RejectedLine& line, std::ostream* os)
{
    *os << "notebatch-setup";
    for (const auto& arg : line.args)
        *os << " " << arg;
}

class RejectedCommandLine : public testing::TestWithParam<RejectedLine> {};

TEST_P(RejectedCommandLine, SaysWhatIsWrong)
{
    try {
        parseOptions(GetParam().args, environmentOf({}));
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        // Only a fragment of the message is required, so the wording around it can change without
        // breaking the test.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Besides missing or malformed values, the lines cover combinations: --headers-only needs --scale,
// --demo or --scale on a named database need --create-database, --upgrade-database and --restore
// refuse other options, --backup and --restore exclude each other, and --replace needs --restore.
INSTANTIATE_TEST_SUITE_P(
    SetupOptions, RejectedCommandLine,
    testing::Values(RejectedLine{{}, "no workstation folder"},
                    RejectedLine{{"--demo"}, "no workstation folder"},
                    RejectedLine{{"ws", "--scale"}, "--scale needs a value"},
                    RejectedLine{{"ws", "--scale", "0"}, "at least 1"},
                    RejectedLine{{"ws", "--scale", "12x"}, "not '12x'"},
                    RejectedLine{{"ws", "--bench-notes", "-1"}, "--bench-notes needs a whole number"},
                    RejectedLine{{"ws", "--bogus"}, "unknown option --bogus"},
                    RejectedLine{{"ws", "--headers-only"}, "--headers-only goes with --scale"},
                    RejectedLine{{"ws", "--demo=yes"}, "--demo takes no value"},
                    RejectedLine{{"ws", "--database="}, "--database needs a connection string"},
                    RejectedLine{{"ws", "other"}, "only one workstation folder"},
                    RejectedLine{{"ws", "--database", "h:/x.fdb", "--demo"}, "add --create-database"},
                    RejectedLine{{"ws", "--database", "h:/x.fdb", "--scale", "5"}, "add --create-database"},
                    RejectedLine{{"ws", "--create-database=yes"}, "takes no value"},
                    RejectedLine{{"ws", "--upgrade-database", "--demo"}, "takes none of"},
                    RejectedLine{{"ws", "--upgrade-database", "--database", "h:/x.fdb"}, "takes none of"},
                    RejectedLine{{"ws", "--backup"}, "--backup needs a value"},
                    RejectedLine{{"ws", "--restore="}, "--restore needs a file"},
                    RejectedLine{{"ws", "--backup", "b", "--restore", "b"}, "cannot be given together"},
                    RejectedLine{{"ws", "--restore", "b", "--force"}, "takes none of"},
                    RejectedLine{{"ws", "--backup", "b", "--replace"}, "--replace goes with --restore"}));

} // namespace
} // namespace nb::setup
