// Clerks of their own on a Firebird server, where each signs in with a
// password of their own: run by the server stage only (scripts/test-server).
#include "data/firebird/database_error.h"
#include "data/firebird/script.h"
#include "notebatchtoacc/transfer_command.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "setup/clerk_accounts.h"
#include "setup_runs.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace nb::setup {
namespace {

namespace fs = std::filesystem;

// The clerk's password, handed to the administrator's run through ISC_PASSWORD_NEW and to the
// clerk's own run through ISC_PASSWORD, never as a command-line argument; the tests check that no
// output ever shows it.
constexpr const char* kClerkPassword = "Clerk's-own-1";

// The administrator's workstation on a new database of the test server,
// and a clerk's user name no other run uses; the user goes at the end.
class ClerksOnAServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the test server there is nothing to create users on, so each test is skipped
        // rather than failed.
        if (!test::testServer())
            GTEST_SKIP() << "needs the test server";
        database = test::testDatabaseLocation({}, scratch.path().filename().string());
        // Emplaced before the creation run, so this fixture member exists, and is destroyed with
        // the fixture, even when an assertion below returns early.
        dropped.emplace(database);
        const RunResult made = runInProcess({admin.string(), "--database", database, "--create-database"},
                                            testCredentials);
        ASSERT_EQ(made.status, 0) << made.err;
        // One bank account B1 and one empty cashing document with zero totals; the first test
        // tries to delete this document as the clerk, and the second adds a line to it.
        fb::runScript(*openWorkstationDatabase(admin),
                      "insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, BANKSUB) values ('B1', '台灣銀行', '1102');"
                      "insert into NOTEBATCH_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, TOTAL_COUNT, TOTAL_AMOUNT,"
                      " TOTAL_CURRAMT) values ('202404300001', '2024/04/30', 'B1', 0, 0, 0)");
    }

    void TearDown() override
    {
        // When SetUp skipped there is no database to open, so TearDown must not try.
        if (!test::testServer())
            return;
        auto connection = openWorkstationDatabase(admin);
        // The first test already removes the user itself, so it is dropped here only when a test
        // stopped before that.
        if (userExists(*connection, clerk))
            dropUser(*connection, clerk);
    }

    // The administrator's folder goes first, as it would on a command line; the lookup answers
    // ISC_PASSWORD_NEW with newPassword (empty by default) and every other name with the test
    // credentials.
    RunResult asAdministrator(std::vector<std::string> args, const std::string& newPassword = {})
    {
        args.insert(args.begin(), admin.string());
        // newPassword is captured by value, so the lookup holds its own copy of it.
        return runInProcess(args, [newPassword](const std::string& name) {
            return name == "ISC_PASSWORD_NEW" ? newPassword : testCredentials(name);
        });
    }

    fb::ConnectionDefinition clerkDefinition(const std::string& password)
    {
        // The clerk's dbxconnections.ini holds no password, so the one to sign in with is put into
        // the loaded Lodmar definition here.
        fb::ConnectionDefinition definition = fb::ConnectionDefinition::loadFrom(own.string(), "Lodmar");
        definition.password = password;
        return definition;
    }

    test::TempDir scratch;
    fs::path admin = scratch.path() / "admin";
    fs::path own = scratch.path() / "clerk";
    std::string database;
    std::optional<test::DroppedOnServer> dropped;
    // The process id keeps repeated or parallel runs against the shared server apart: process 4211
    // gives NBCLERK4211.
    std::string clerk = "NBCLERK" + std::to_string(::getpid());
};

TEST_F(ClerksOnAServer, AClerkSignsInWithTheirOwnPasswordAndIsDroppedAgain)
{
    // The rights leave out delete on purpose; the delete attempt further down depends on that.
    const RunResult made = asAdministrator({"--clerk", clerk, "--rights", "browse,insert,edit"}, kClerkPassword);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(contains(made.out, "Made the user " + clerk)) << made.out;
    // The password must appear on neither stdout nor stderr.
    EXPECT_FALSE(contains(made.out + made.err, kClerkPassword));
    EXPECT_TRUE(userExists(*openWorkstationDatabase(admin), clerk));

    // The clerk's workstation holds the clerk's name and no password.
    const RunResult joined = runInProcess({own.string(), "--database", database, "--user", clerk},
                                          [](const std::string& name) {
                                              // ISC_USER answers empty, so only --user names the
                                              // clerk, and the password comes from the environment
                                              // alone and so stays out of the definition file.
                                              return name == "ISC_PASSWORD" ? std::string(kClerkPassword) : "";
                                          });
    ASSERT_EQ(joined.status, 0) << joined.err;
    const IniFile definition((own / "dbxconnections.ini").string());
    EXPECT_EQ(definition.readString("Lodmar", "User_Name"), clerk);
    EXPECT_EQ(definition.readString("Lodmar", "Password"), "");

    // Signing in outside the setup program, with the clerk's own password, shows that the server
    // user really exists and accepts it.
    fb::Connection signedIn("Lodmar", clerkDefinition(kClerkPassword));
    signedIn.connect();
    fb::Query who(signedIn, "Who", "select trim(current_user) from RDB$DATABASE");
    who.open();
    EXPECT_EQ(who.field(0).asString(), clerk);
    // Reaching ADD_FAILURE means the clerk was able to delete; the catch then requires a
    // not-permitted error rather than any other database error.
    try {
        fb::runScript(signedIn, "delete from NOTEBATCH_MASTER");
        ADD_FAILURE() << "a clerk without delete deleted";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.isNotPermitted()) << e.what();
    }

    // A wrong password must be refused as a login error carrying the fixed refusal text, and the
    // message must not echo the attempted password.
    fb::Connection wrong("Lodmar", clerkDefinition("not the password"));
    try {
        wrong.connect();
        ADD_FAILURE() << "a wrong password signed in";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.kind() == fb::DatabaseErrorKind::LoginRefused) << e.what();
        EXPECT_TRUE(contains(e.what(), fb::kLoginRefusedText)) << e.what();
        EXPECT_FALSE(contains(e.what(), "not the password"));
    }

    // No new password is needed to remove a user; afterwards the user is gone, so TearDown has
    // nothing left to drop.
    const RunResult removed = asAdministrator({"--clerk", clerk, "--remove"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_TRUE(contains(removed.out, "the user is dropped")) << removed.out;
    EXPECT_FALSE(userExists(*openWorkstationDatabase(admin), clerk));
}

TEST_F(ClerksOnAServer, TheVoucherBuilderTellsAClerkWithoutTheVoucherTablesSo)
{
    ASSERT_EQ(asAdministrator({"--clerk", clerk, "--rights", "browse,insert,edit"}, kClerkPassword).status, 0);
    ASSERT_EQ(runInProcess({own.string(), "--database", database, "--user", clerk},
                           [](const std::string& name) {
                               return name == "ISC_PASSWORD" ? std::string(kClerkPassword) : "";
                           })
                  .status,
              0);
    // The administrator adds one ticked line of 100 and makes the master totals agree with it, so
    // the document is not empty and the refusal can only come from the clerk's rights.
    fb::runScript(*openWorkstationDatabase(admin),
                  "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID, AMOUNT, CURRAMT, CHECKED) values"
                  " ('202404300001', 'N1', 100, 100, 'T');"
                  "update NOTEBATCH_MASTER set TOTAL_COUNT = 1, TOTAL_AMOUNT = 100, TOTAL_CURRAMT = 100");

    std::ostringstream out, err;
    std::string told;
    int status = -1;
    {
        // The builder as the clerk's workstation starts it.
        const test::ScopedEnvironment definitions("NOTEBATCH_DBX_DIR", own.string() + "/");
        // ISC_USER unset and NOTEBATCH_DBX_DIR pointing at the clerk's folder make the builder
        // take the user from the clerk's definition and the password from ISC_PASSWORD; all three
        // are restored when the block ends, before the administrator connects again below.
        const test::ScopedEnvironment user("ISC_USER", std::nullopt);
        const test::ScopedEnvironment password("ISC_PASSWORD", std::string(kClerkPassword));
        // The callback keeps the message the builder would show to the person running it.
        status = voucher::runTransferCommand({"202404300001", "T"}, own.string() + "/", out, err,
                                             [&](const std::string& text) { told = text; });
    }
    EXPECT_EQ(status, voucher::kTransferDatabaseError) << err.str();
    EXPECT_TRUE(contains(told, fb::kNotPermittedText)) << told;
    // Zero rows in ACC_MAIN: the refused run wrote no voucher.
    EXPECT_EQ(scalar(*openWorkstationDatabase(admin), "select count(*) from ACC_MAIN"), 0);
}

} // namespace
} // namespace nb::setup
