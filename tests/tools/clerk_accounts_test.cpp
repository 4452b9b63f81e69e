// Clerks of their own on an embedded database, where the engine applies
// grants by the user name a program gives, without passwords; and the
// upgrade that brings the change log to a database made before it.
#include "check/check_command.h"
#include "data/firebird/database_error.h"
#include "data/firebird/script.h"
#include "platform/temp_dir.h"
#include "setup_runs.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

namespace nb::setup {
namespace {

namespace fs = std::filesystem;

// The embedded demo workstation DIR of an administrator, for clerks to join.
class ClerkAccounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipped on a test server; otherwise each test starts from a fresh demo workstation in
        // scratch/admin.
        if (test::testServer())
            GTEST_SKIP() << "embedded database only; the server stage has tests of its own";
        const RunResult made = runInProcess({folder.string(), "--demo"}, testCredentials);
        ASSERT_EQ(made.status, 0) << made.err;
    }

    RunResult setup(std::vector<std::string> args)
    {
        // The workstation folder always comes first, before the options.
        args.insert(args.begin(), folder.string());
        return runInProcess(args, testCredentials);
    }

    // isql as `user`, on the workstation's engine as its programs open it.
    std::string isqlAs(const std::string& user, const std::string& statements)
    {
        const std::string script = scratch.file("isql.sql");
        const std::string output = scratch.file("isql.out");
        test::writeFile(script, statements + "\n");
        const std::string command = "FIREBIRD=" + (folder / "firebird").string()
                                    + " FIREBIRD_LOCK=" + (folder / "firebird-lock").string() + " isql-fb -q -user "
                                    + user + " -i " + script + " " + (folder / "notebatch.fdb").string() + " >" + output
                                    + " 2>&1";
        // The exit status is ignored; output and errors both go to isql.out, which callers search
        // for engine messages.
        std::system(command.c_str());
        return test::readFile(output);
    }

    std::unique_ptr<fb::Connection> connectAs(const std::string& user)
    {
        fb::ConnectionDefinition definition = fb::ConnectionDefinition::loadFrom(folder.string(), "Lodmar");
        // Only the user name is swapped; everything else comes from the workstation's definition
        // files.
        definition.userName = user;
        auto connection = std::make_unique<fb::Connection>("Lodmar", definition);
        connection->connect();
        return connection;
    }

    // Each call opens a new connection for its count.
    std::int64_t documents() { return scalar(*openWorkstationDatabase(folder), "select count(*) from NOTEBATCH_MASTER"); }

    test::TempDir scratch;
    // The folder is only created by the set-up run in SetUp.
    fs::path folder = scratch.path() / "admin";
};

TEST_F(ClerkAccounts, TheEngineRefusesADeletionTheClerksRightsDoNotHold)
{
    // keeper may do everything but delete; remover may only browse and delete.
    ASSERT_EQ(setup({"--clerk", "keeper", "--rights", "browse,insert,edit,post"}).status, 0);
    ASSERT_EQ(setup({"--clerk", "remover", "--rights", "browse,delete"}).status, 0);
    const std::int64_t before = documents();
    ASSERT_GT(before, 0);

    // No commit is needed: the engine refuses the delete itself and the count stays.
    const std::string refused = isqlAs("keeper", "delete from NOTEBATCH_MASTER;");
    EXPECT_TRUE(contains(refused, "no permission for DELETE access to TABLE NOTEBATCH_MASTER")) << refused;
    EXPECT_EQ(documents(), before);

    // Lines go before their documents, and remover's deletions must all succeed.
    const std::string deleted = isqlAs("remover", "delete from NOTEBATCH_SUB; delete from NOTEBATCH_MASTER; commit;");
    EXPECT_FALSE(contains(deleted, "Statement failed")) << deleted;
    EXPECT_EQ(documents(), 0);
    // One DOCUMENT_DELETED entry per deleted document, under the upper-case engine user name.
    EXPECT_EQ(scalar(*openWorkstationDatabase(folder),
                     "select count(*) from NOTEBATCH_LOG where EVENT = 'DOCUMENT_DELETED' and ENGINE_USER = 'REMOVER'"),
              before);
}

TEST_F(ClerkAccounts, AClerkReadsTheChangeLogAndCannotWriteIt)
{
    ASSERT_EQ(setup({"--clerk", "clerk1", "--rights", "browse,insert,edit,post,delete"}).status, 0);
    // The clerk was made as clerk1 and is connected to here by the upper-case name.
    auto clerk = connectAs("CLERK1");
    EXPECT_EQ(scalar(*clerk, "select count(*) from NOTEBATCH_LOG"), 0);
    // Writing the log, through its table, its procedure or by disabling a trigger, must each be
    // refused.
    for (const char* statement :
         {"insert into NOTEBATCH_LOG (LOGGED_AT, ENGINE_USER, MASTERBILLID, EVENT) values (current_timestamp, 'X', "
          "'X', 'X')",
          "update NOTEBATCH_LOG set ENGINE_USER = 'X'", "delete from NOTEBATCH_LOG",
          "execute procedure NOTEBATCH_LOG_ENTRY('X', 'X', null, null, null, null, null, null, null, null)",
          "alter trigger NOTEBATCH_LOG_MASTER inactive"}) {
        try {
            fb::runScript(*clerk, statement);
            ADD_FAILURE() << "the engine let a clerk run: " << statement;
        } catch (const fb::DatabaseError& e) {
            // Accepted either by the error's own permission flag or by the engine's message text.
            EXPECT_TRUE(e.isNotPermitted() || contains(e.what(), "no permission")) << statement << ": " << e.what();
        }
    }
}

TEST_F(ClerkAccounts, RightsAreListedChangedAndTakenAway)
{
    ASSERT_EQ(setup({"--clerk", "ann", "--rights", "browse,delete,print"}).status, 0);
    ASSERT_EQ(setup({"--clerk", "bob", "--rights", "browse"}).status, 0);
    RunResult listed = setup({"--clerks"});
    // Names are listed upper-case and padded; print, though given, does not appear in the listing.
    EXPECT_TRUE(contains(listed.out, "  ANN                 browse,delete\n")) << listed.out;
    EXPECT_TRUE(contains(listed.out, "  BOB                 browse\n")) << listed.out;

    // Giving rights again replaces them: ann goes from browse,delete to browse,edit.
    ASSERT_EQ(setup({"--clerk", "ann", "--rights", "browse,edit"}).status, 0);
    const RunResult removed = setup({"--clerk", "bob", "--remove"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    listed = setup({"--clerks"});
    EXPECT_TRUE(contains(listed.out, "  ANN                 browse,edit\n")) << listed.out;
    EXPECT_FALSE(contains(listed.out, "BOB")) << listed.out;
    // After --remove, bob cannot even select.
    EXPECT_TRUE(contains(isqlAs("bob", "select count(*) from NOTEBATCH_MASTER;"), "no permission for SELECT"));
}

TEST_F(ClerkAccounts, WhatCannotBeAClerkIsRefusedBeforeAnythingChanges)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Bad values give status 1 and misused options status 2, each with its own message.
    for (const Case& c : std::vector<Case>{
             {{"--clerk", "ann", "--rights", "browse,fly"}, 1, "'fly' is no operation right"},
             {{"--clerk", "an n", "--rights", "browse"}, 1, "cannot be a clerk's user name"},
             {{"--clerk", "sysdba", "--rights", "browse"}, 1, "the engine's own user"},
             {{"--clerk", "ann"}, 2, "needs either --rights LIST or --remove"},
             {{"--clerk", "ann", "--rights", "browse", "--remove"}, 2, "needs either --rights LIST or --remove"},
             {{"--rights", "browse"}, 2, "--rights goes with --clerk NAME"},
             {{"--clerks", "--upgrade-database"}, 2, "cannot be given together"},
         }) {
        const RunResult run = setup(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_TRUE(contains(run.err, c.says)) << run.err;
    }
    // After all the refusals the workstation still lists no clerks.
    EXPECT_TRUE(contains(setup({"--clerks"}).out, "has no clerks")) << "nothing was granted";
}

TEST_F(ClerkAccounts, TheCheckPrintsADocumentsChangeLogNewestFirstForScripts)
{
    ASSERT_EQ(setup({"--clerk", "remover", "--rights", "browse,delete"}).status, 0);
    auto admin = openWorkstationDatabase(folder);
    // The smallest document number in the demo data.
    fb::Query first(*admin, "First", "select min(MASTERBILLID) from NOTEBATCH_MASTER");
    first.open();
    const std::string documentNo = first.field(0).asString();
    // The change is made as the administrator, whose connection is closed before remover deletes
    // the document.
    fb::runScript(*admin, "update NOTEBATCH_MASTER set NOTE = 'x' where MASTERBILLID = '" + documentNo + "'");
    admin.reset();
    isqlAs("remover", "delete from NOTEBATCH_MASTER where MASTERBILLID = '" + documentNo + "'; commit;");

    const std::string out = scratch.file("history.out");
    // The check program's --history output goes to a file, one log entry a line.
    const int raw = std::system((std::string(NB_CHECK_PROGRAM) + " " + folder.string() + " --history " + documentNo
                                 + " >" + out + " 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << test::readFile(out);
    std::istringstream lines(test::readFile(out));
    std::vector<std::string> entries;
    for (std::string line; std::getline(lines, line);)
        entries.push_back(line);
    ASSERT_EQ(entries.size(), 2u) << test::readFile(out);
    // When, the engine's user, the suite's user, the address, what.
    EXPECT_TRUE(contains(entries[0], "\tREMOVER\t\t\t刪除兌現單：張數 ")) << entries[0];
    // Exactly two entries, the deletion first; the suite user and address are empty, hence three
    // tabs before the action.
    EXPECT_TRUE(contains(entries[1], "\tSYSDBA\t\t\t修改兌現單：張數 ")) << entries[1];
}

// The digest of every document and line, to see that an upgrade changes none.
std::string booksDigest(fb::Connection& connection)
{
    fb::Query query(connection, "Digest");
    // list() joins each document as number/count/amount/lines, its lines as CHK_ID:AMOUNT;
    // coalesce keeps a null count or amount from making the whole entry null.
    query.addLine("select list(MASTERBILLID || '/' || coalesce(TOTAL_COUNT, '') || '/' || coalesce(TOTAL_AMOUNT, '')");
    query.addLine("  || '/' || (select list(CHK_ID || ':' || AMOUNT, ',') from NOTEBATCH_SUB s");
    query.addLine("             where s.MASTERBILLID = m.MASTERBILLID), ';')");
    query.addLine(" from (select * from NOTEBATCH_MASTER order by MASTERBILLID) m");
    query.open();
    return query.field(0).asString();
}

TEST_F(ClerkAccounts, TheUpgradeAddsTheChangeLogAndItsGrantsAndChangesNoDocument)
{
    // As the previous version made it: no log, no triggers, no procedures.
    fb::runScript(*openWorkstationDatabase(folder),
                  "drop trigger NOTEBATCH_LOG_MASTER; drop trigger NOTEBATCH_LOG_SUB; drop trigger NOTEBATCH_LOG_VOUCHER;"
                  "drop procedure NOTEBATCH_LOG_ENTRY; drop procedure NOTEBATCH_LOCK_ACCOUNT;"
                  "drop procedure NOTEBATCH_LOCK_NOTE; drop table NOTEBATCH_LOG;");
    const std::string before = booksDigest(*openWorkstationDatabase(folder));
    // A clerk cannot be made before the upgrade; the set-up says so with status 1.
    const RunResult early = setup({"--clerk", "ann", "--rights", "browse"});
    EXPECT_EQ(early.status, 1);
    EXPECT_TRUE(contains(early.err, "--upgrade-database first")) << early.err;

    const RunResult upgraded = setup({"--upgrade-database"});
    ASSERT_EQ(upgraded.status, 0) << upgraded.err;
    // The upgrade reports the new log, leaves the digest unchanged and starts with an empty log.
    EXPECT_TRUE(contains(upgraded.out, " now keeps the change log NOTEBATCH_LOG")) << upgraded.out;
    EXPECT_EQ(booksDigest(*openWorkstationDatabase(folder)), before);
    EXPECT_EQ(scalar(*openWorkstationDatabase(folder), "select count(*) from NOTEBATCH_LOG"), 0);
    std::ostringstream out, err;
    // The books check still finds the books in agreement.
    EXPECT_EQ(check::runBooksCheck({folder.string()}, out, err), check::kBooksAgree) << out.str() << err.str();

    // The triggers write, a clerk may now be made, and a second run keeps
    // the log it finds.
    ASSERT_EQ(setup({"--clerk", "ann", "--rights", "browse,delete"}).status, 0);
    // ann's delete now goes through, and the new triggers write log entries for it.
    EXPECT_FALSE(contains(isqlAs("ann", "delete from NOTEBATCH_MASTER; commit;"), "Statement failed"));
    const std::int64_t logged = scalar(*openWorkstationDatabase(folder), "select count(*) from NOTEBATCH_LOG");
    EXPECT_GT(logged, 0);
    // A second upgrade reports the log it finds and keeps every entry.
    const RunResult again = setup({"--upgrade-database"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(contains(again.out, " keeps the change log")) << again.out;
    EXPECT_EQ(scalar(*openWorkstationDatabase(folder), "select count(*) from NOTEBATCH_LOG"), logged);
}

} // namespace
} // namespace nb::setup
