/*
 * Checks how ConnectionDefinition reads a named connection from dbxconnections.ini and its
 * driver's section from dbxdrivers.ini in a folder. Tests write both files into a temporary folder
 * with DefinitionFiles and load by name. They cover defaults, case-insensitive names, and errors
 * that name the file or the definition. They also cover a file replaced by something unreadable,
 * limits on the database name, environment variables for the folder and credentials, and parsing
 * of isolation and driver flags.
 */
#include "data/firebird/connection_definition.h"
#include "data/firebird/database_error.h"
#include "support/definition_files.h"
#include "support/scoped_environment.h"
#include "platform/hostile_file.h"
#include "platform/temp_dir.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace nb::fb {
namespace {

using test::DefinitionFiles;
using test::ScopedEnvironment;
using test::TempDir;

class ConnectionDefinitionTest : public testing::Test {
protected:
    // Writes the files as currently set, then loads "Lodmar". Tests chain set calls on files
    // before this.
    ConnectionDefinition loadWith(const DefinitionFiles& files)
    {
        files.writeTo(dir());
        return ConnectionDefinition::loadFrom(dir(), "Lodmar");
    }

    // The trailing slash is added here, while IsolationValues passes the path without one, so
    // loadFrom is given both forms.
    std::string dir() const { return folder.path().string() + "/"; }

    TempDir folder;
    DefinitionFiles files{"/data/notebatch.fdb"};
};

// Only role, user and password are set here. Every other expected value is what the default files
// yield, the driver's section included.
TEST_F(ConnectionDefinitionTest, ReadsTheDefinitionAndItsDriver)
{
    const ConnectionDefinition d =
        loadWith(files.set("RoleName", "CLERK").set("User_Name", "ANNA").set("Password", "pw"));
    EXPECT_EQ(d.name, "Lodmar");
    EXPECT_EQ(d.driverName, "Interbase");
    EXPECT_EQ(d.database, "/data/notebatch.fdb");
    EXPECT_EQ(d.roleName, "CLERK");
    EXPECT_EQ(d.userName, "ANNA");
    EXPECT_EQ(d.password, "pw");
    EXPECT_EQ(d.sqlDialect, 3);
    EXPECT_EQ(d.isolation, TransIsolation::ReadCommitted);
    EXPECT_FALSE(d.commitRetain);
    EXPECT_TRUE(d.waitOnLocks);
    EXPECT_EQ(d.blobSize, "-1");
    EXPECT_EQ(d.localeCode, "0000");
    EXPECT_EQ(d.trimChar, "False");
    EXPECT_EQ(d.getDriverFunc, "getSQLDriverINTERBASE");
    EXPECT_EQ(d.vendorLib, "libfbclient.so.2");
}

TEST_F(ConnectionDefinitionTest, SectionAndKeyNamesIgnoreCase)
{
    // [LODMAR] matches "Lodmar" and lower-case keys match. Spaces around the value are trimmed,
    // giving "/x.fdb". The driver value Interbase finds the [interbase] section.
    test::writeTextFile(folder.file("dbxconnections.ini"),
                        "[LODMAR]\ndrivername = Interbase\nDATABASE= /x.fdb \ninterbase transisolation=RepeatableRead\n");
    test::writeTextFile(folder.file("dbxdrivers.ini"), "[interbase]\nvendorlib=libfbclient.so.2\n");
    const ConnectionDefinition d = ConnectionDefinition::loadFrom(dir(), "Lodmar");
    EXPECT_EQ(d.database, "/x.fdb");
    EXPECT_EQ(d.isolation, TransIsolation::RepeatableRead);
    EXPECT_EQ(d.vendorLib, "libfbclient.so.2");
}

TEST_F(ConnectionDefinitionTest, MissingFileNamesItsFullPath)
{
    // Both files are rewritten before each removal, so exactly one is missing each time. The error
    // must give its full path.
    for (const char* missing : {"dbxconnections.ini", "dbxdrivers.ini"}) {
        files.writeTo(dir());
        std::remove(folder.file(missing).c_str());
        try {
            ConnectionDefinition::loadFrom(dir(), "Lodmar");
            ADD_FAILURE() << "no error without " << missing;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Driver/Connection Registry File '" + folder.file(missing) + "' not found");
        }
    }
}

// Whatever stands in a definition file's place, the caller gets one kind
// of error, naming the file: a program that handles database errors must
// not end on another kind.
struct HostileDefinitionCase {
    const char* file;
    test::Hostile kind;
};

class HostileDefinitionTest : public ConnectionDefinitionTest,
                              public testing::WithParamInterface<HostileDefinitionCase> {};

TEST_P(HostileDefinitionTest, IsADatabaseErrorNamingTheFile)
{
    files.writeTo(dir());
    const std::string path = folder.file(GetParam().file);
    std::remove(path.c_str());
    // The file is replaced by the hostile kind. The size is 4 MiB, which the Oversized cases use.
    test::makeHostile(path, GetParam().kind, 4 * 1024 * 1024);
    const test::FifoWatchdog watchdog(path);
    try {
        ConnectionDefinition::loadFrom(dir(), "Lodmar");
        FAIL() << "read it";
    } catch (const DatabaseError& e) {
        // Only the error type and the path in its text are fixed, since the wording differs by
        // kind.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileDefinitionTest,
    testing::Values(HostileDefinitionCase{"dbxconnections.ini", test::Hostile::Oversized},
                    HostileDefinitionCase{"dbxdrivers.ini", test::Hostile::Oversized},
                    HostileDefinitionCase{"dbxconnections.ini", test::Hostile::Fifo},
                    HostileDefinitionCase{"dbxconnections.ini", test::Hostile::DevZeroLink},
                    HostileDefinitionCase{"dbxdrivers.ini", test::Hostile::Directory}),
    [](const auto& info) {
        // file[3] is 'c' in "dbxconnections.ini" and 'd' in "dbxdrivers.ini". This gives each
        // instance a distinct name built from the file and the kind.
        return std::string(info.param.file[3] == 'c' ? "Connections" : "Drivers") + test::nameOf(info.param.kind);
    });

TEST_F(ConnectionDefinitionTest, ADatabaseNameTheEngineCannotTakeAsItIsNamesTheFile)
{
    files.writeTo(dir());
    const std::string path = folder.file("dbxconnections.ini");
    // "/srv/" is 5 characters, plus 2042 makes 2047, the longest name accepted. Adding
    // "/other.fdb" goes past it.
    std::string name = "/srv/" + std::string(2042, 'd');
    EXPECT_EQ(loadWith(files.set("Database", name)).database, name) << "2047 characters";
    name += "/other.fdb";
    try {
        const ConnectionDefinition d = loadWith(files.set("Database", name));
        FAIL() << "read as " << d.database.size() << " characters";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "\"" + path + "\" [Lodmar] Database is longer than 2047 characters");
    }
    // Big5, as an older system writes 資料: the engine would say only
    // "Invalid connection string".
    try {
        const ConnectionDefinition d = loadWith(files.set("Database", "/srv/\xb8\xea\xae\xc6.fdb"));
        FAIL() << "read as " << d.database;
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "\"" + path + "\" [Lodmar] Database is not UTF-8 text");
    }
}

TEST_F(ConnectionDefinitionTest, MissingSectionNamesTheDefinition)
{
    files.writeTo(dir());
    try {
        // A definition absent from the file is named in quotes in the error.
        ConnectionDefinition::loadFrom(dir(), "Elsewhere");
        FAIL() << "no error for a missing definition";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("'Elsewhere'"), std::string::npos) << e.what();
    }
}

TEST_F(ConnectionDefinitionTest, FolderComesFromTheEnvironmentWhenSet)
{
    loadWith(files.set("Database", "/from/env.fdb"));
    {
        // While NOTEBATCH_DBX_DIR is set, load reads from that folder.
        const ScopedEnvironment dbxDir("NOTEBATCH_DBX_DIR", dir());
        EXPECT_EQ(ConnectionDefinition::load("Lodmar").database, "/from/env.fdb");
    }
    // With the variable empty, definitionFolder falls back to another folder, still ending in '/'.
    const ScopedEnvironment emptyDir("NOTEBATCH_DBX_DIR", "");
    EXPECT_EQ(definitionFolder().back(), '/');
    EXPECT_NE(definitionFolder(), dir());
}

TEST_F(ConnectionDefinitionTest, EmptyCredentialsComeFromTheEnvironment)
{
    // ISC_USER and ISC_PASSWORD fill in only empty credentials. Values given in the file take
    // precedence.
    const ScopedEnvironment user("ISC_USER", "ENVUSER");
    const ScopedEnvironment password("ISC_PASSWORD", "envpw");
    const ConnectionDefinition fromEnvironment = loadWith(files.set("User_Name", "").set("Password", ""));
    EXPECT_EQ(fromEnvironment.userName, "ENVUSER");
    EXPECT_EQ(fromEnvironment.password, "envpw");
    const ConnectionDefinition given = loadWith(files.set("User_Name", "ANNA").set("Password", "pw"));
    EXPECT_EQ(given.userName, "ANNA");
    EXPECT_EQ(given.password, "pw");
}

struct IsolationCase {
    std::optional<std::string> value;  // nullopt: key absent
    TransIsolation expected;
};

class IsolationValues : public testing::TestWithParam<IsolationCase> {};

TEST_P(IsolationValues, SelectTheTransactionIsolation)
{
    TempDir folder;
    DefinitionFiles files("/x.fdb");
    if (GetParam().value)
        files.set("Interbase TransIsolation", *GetParam().value);
    else
        files.remove("Interbase TransIsolation");
    files.writeTo(folder.path());
    EXPECT_EQ(ConnectionDefinition::loadFrom(folder.path(), "Lodmar").isolation, GetParam().expected);
}

// "ReadCommited", with one t, maps to ReadCommitted. Names are compared without case.
// Serializable, an empty value and a missing key all fall back to ReadCommitted.
INSTANTIATE_TEST_SUITE_P(
    Values, IsolationValues,
    testing::Values(IsolationCase{"ReadCommited", TransIsolation::ReadCommitted},
                    IsolationCase{"RepeatableRead", TransIsolation::RepeatableRead},
                    IsolationCase{"REPEATABLEREAD", TransIsolation::RepeatableRead},
                    IsolationCase{"dirtyread", TransIsolation::DirtyRead},
                    IsolationCase{"Serializable", TransIsolation::ReadCommitted},
                    IsolationCase{"", TransIsolation::ReadCommitted},
                    IsolationCase{std::nullopt, TransIsolation::ReadCommitted}));

struct FlagCase {
    const char* value;
    bool commitRetain;  // driver default off
    bool waitOnLocks;   // driver default on
};

class DriverFlags : public testing::TestWithParam<FlagCase> {};

// The second argument of parseDriverFlag is the result for blank text. "true" in any case, with
// spaces trimmed, gives true. Any other non-blank text, "1" and "yes" included, gives false.
TEST_P(DriverFlags, AreOnOnlyForTrue)
{
    EXPECT_EQ(parseDriverFlag(GetParam().value, false), GetParam().commitRetain);
    EXPECT_EQ(parseDriverFlag(GetParam().value, true), GetParam().waitOnLocks);
}

INSTANTIATE_TEST_SUITE_P(Values, DriverFlags,
                         testing::Values(FlagCase{"TRUE", true, true}, FlagCase{"true", true, true},
                                         FlagCase{" True ", true, true}, FlagCase{"False", false, false},
                                         FlagCase{"1", false, false}, FlagCase{"yes", false, false},
                                         FlagCase{"", false, true}, FlagCase{"  ", false, true}));

} // namespace
} // namespace nb::fb
