// notebatch-setup DIR --backup FILE and --restore FILE [--replace]: Firebird's
// gbak on the database of a workstation, embedded or on the test server.
#include "setup_runs.h"

#include "check/check_books.h"
#include "data/firebird/script.h"
#include "setup/database_admin.h"
#include "setup/firebird_tool.h"
#include "support/child_process.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sys/stat.h>

namespace nb::setup {
namespace {

namespace fs = std::filesystem;

// Every row of `table` as text, in one order whatever order they are stored in.
std::string tableText(fb::Connection& connection, const std::string& table)
{
    fb::Query query(connection, table);
    query.addLine("select * from " + table);
    query.open();
    std::vector<std::string> rows;
    for (; !query.eof(); query.next()) {
        std::string row;
        // Each value ends with '|', so a null, printed as "<null>", and an empty string still give
        // different text.
        for (std::size_t i = 0; i < query.fieldCount(); ++i)
            row += (query.field(i).isNull() ? std::string("<null>") : query.field(i).asString()) + "|";
        rows.push_back(row);
    }
    // Sorting makes the text independent of the order the engine returns rows in.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// What notebatch-check says of the workstation's books, one line a finding.
std::string booksCheck(const fs::path& workstation)
{
    const check::CheckReport report = check::checkBooks(*openWorkstationDatabase(workstation));
    std::string text;
    // Findings come before information, each line as kind, subject and text.
    for (const auto* told : {&report.findings, &report.information})
        for (const check::Finding& finding : *told)
            text += std::string(check::kindName(finding.kind)) + " " + finding.subject + ": " + finding.text + "\n";
    return text;
}

// The restored database passes Firebird's full validation without a word,
// and notebatch-check finds in its books just what it finds in the source's.
void expectSoundCopy(const fs::path& restored, const fs::path& source)
{
    const fb::ConnectionDefinition definition = fb::ConnectionDefinition::loadFrom(restored.string(), "Lodmar");
    // gfix -v -full validates the whole database; the password goes in ISC_PASSWORD rather than on
    // the command line.
    const ToolRun run = runFirebirdTool(
        "gfix", {"-v", "-full", "-user", test::testDatabaseUser(), definition.database},
        {{"ISC_PASSWORD", test::testDatabasePassword()}}, {});
    EXPECT_EQ(run.status, 0) << run.output;
    // Any output at all, even with status 0, counts as a validation report and fails the check.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(booksCheck(restored), booksCheck(source));
}

class BackupRestore : public testing::Test {
protected:
    // A workstation with a database of its own: an embedded file in its
    // folder, or a database on the test server.
    fs::path makeWorkstation(const std::string& name, const std::vector<std::string>& extra = {})
    {
        const fs::path folder = scratch_.path() / name;
        std::vector<std::string> args{folder.string()};
        if (test::testServer()) {
            // On the server the name joins the scratch folder's name and the workstation's, so
            // scratch "abc" and "source" give "abc-source" and each workstation gets its own
            // database.
            const std::string database =
                test::testDatabaseLocation({}, scratch_.path().filename().string() + "-" + name);
            // Registered before the set-up runs, so a drop is attempted even when creation fails
            // part way.
            dropped_.push_back(std::make_unique<test::DroppedOnServer>(database));
            args.insert(args.end(), {"--database", database, "--create-database"});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult made = runInProcess(args, testCredentials);
        EXPECT_EQ(made.status, 0) << made.err;
        return folder;
    }

    RunResult setup(const fs::path& folder, const std::vector<std::string>& options)
    {
        std::vector<std::string> args{folder.string()};
        args.insert(args.end(), options.begin(), options.end());
        return runInProcess(args, testCredentials);
    }

    std::string file(const std::string& name) const { return scratch_.file(name); }

    // The tables of the module, each as text.
    static std::vector<std::string> contents(const fs::path& workstation)
    {
        // The table list comes from the schema script, so every table defined there is compared.
        const auto db = openWorkstationDatabase(workstation);
        std::vector<std::string> tables;
        for (const std::string& table : tablesOfScript(test::schemaScript()))
            tables.push_back(table + ":\n" + tableText(*db, table));
        return tables;
    }

private:
    test::TempDir scratch_;
    std::vector<std::unique_ptr<test::DroppedOnServer>> dropped_;
};

TEST_F(BackupRestore, TheRestoredDatabaseIsTheSourceWholeAndValidates)
{
    const fs::path source = makeWorkstation("source", {"--demo"});
    // One balanced voucher, 1234.56 on each side, so the copy holds rows beyond the demo data.
    fb::runScript(*openWorkstationDatabase(source),
                  "insert into ACC_MAST (MASTERBILLID, VOUCHER_DATE, TOTAL_DEBIT, TOTAL_CREDIT, SOURCE_ID) "
                  "values ('V001', '2024/05/01', 1234.56, 1234.56, '202405010001');"
                  "insert into ACC_MAIN (MASTERBILLID, LINE_NO, ACC_NO, DEBIT, CREDIT, SOURCE_ID, SOURCE_FLAG) "
                  "values ('V001', 1, '1102', 1234.56, 0, '202405010001', 'T');"
                  "insert into ACC_MAIN (MASTERBILLID, LINE_NO, ACC_NO, DEBIT, CREDIT, SOURCE_ID, SOURCE_FLAG) "
                  "values ('V001', 2, '1141', 0, 1234.56, '202405010001', 'T')");
    // This backup goes through runProgram with a fresh TempDir rather than in-process like the
    // other set-up calls.
    const RunResult backup = runProgram(source.string() + " --backup " + file("nb.fbk"), test::TempDir{});
    ASSERT_EQ(backup.status, 0) << backup.err;
    EXPECT_TRUE(contains(backup.out, file("nb.fbk"))) << backup.out;
    struct stat info {};
    ASSERT_EQ(::stat(file("nb.fbk").c_str(), &info), 0);
    // Only the owner may read or write the backup file: mode bits 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "it holds the books";

    const fs::path target = makeWorkstation("target");
    // A restore without --replace must fail with status 1, mention --replace and leave every table
    // of the target as it was.
    const std::vector<std::string> empty = contents(target);
    const RunResult refused = setup(target, {"--restore", file("nb.fbk")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "--replace")) << refused.err;
    EXPECT_EQ(contents(target), empty) << "left as it was";

    const RunResult restored = setup(target, {"--restore", file("nb.fbk"), "--replace"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(contents(target), contents(source));
    expectSoundCopy(target, source);
    // No ".restoring" file may be left beside the database after a successful restore.
    EXPECT_FALSE(fs::exists(target / "notebatch.fdb.restoring"));
}

TEST_F(BackupRestore, ADatabaseInUseIsNotReplaced)
{
    const fs::path source = makeWorkstation("source", {"--demo"});
    ASSERT_EQ(setup(source, {"--backup", file("nb.fbk")}).status, 0);
    const fs::path target = makeWorkstation("target");
    const std::vector<std::string> before = contents(target);

    {
        // A window's connection, open while the restore runs.
        const auto window = openWorkstationDatabase(target);
        // The open connection must make the restore refuse with "in use" even with --replace.
        const RunResult refused = setup(target, {"--restore", file("nb.fbk"), "--replace"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(contains(refused.err, "in use")) << refused.err;
        // The window's connection still works afterwards and sees the target's empty CHKRCV, as
        // the target was made without --demo.
        EXPECT_EQ(scalar(*window, "select count(*) from CHKRCV"), 0);
    }
    // Checked after the block has closed the window's connection.
    EXPECT_EQ(contents(target), before);
    EXPECT_FALSE(fs::exists(target / "notebatch.fdb.restoring"));
}

TEST_F(BackupRestore, AFailedBackupLeavesTheEarlierOneAndABadFileIsNotRestored)
{
    // Only an embedded database file can be deleted from here to make gbak fail.
    if (test::testServer())
        GTEST_SKIP() << "a database on the server cannot be taken away from here";
    const fs::path source = makeWorkstation("source");
    // An earlier backup that a failed backup must not overwrite.
    test::writeFile(file("nb.fbk"), "last night's backup");
    const std::string database = fb::ConnectionDefinition::loadFrom(source.string(), "Lodmar").database;
    // With the database file gone, the next gbak run cannot back it up.
    fs::remove(database);

    const RunResult backup = setup(source, {"--backup", file("nb.fbk")});
    EXPECT_EQ(backup.status, 1);
    EXPECT_TRUE(contains(backup.err, "gbak could not back up")) << backup.err;
    EXPECT_EQ(test::readFile(file("nb.fbk")), "last night's backup");
    // Counts leftover files whose names contain "nb.fbk.", such as a partial backup beside the
    // real one.
    EXPECT_EQ(std::count_if(fs::directory_iterator(file("")), fs::directory_iterator(),
                            [](const fs::directory_entry& entry) {
                                return contains(entry.path().filename().string(), "nb.fbk.");
                            }),
              0)
        << "no half-written backup is left";

    // A text file is no backup, so the restore fails; neither the database nor its ".restoring"
    // file may appear.
    const RunResult restore = setup(source, {"--restore", file("nb.fbk")});
    EXPECT_EQ(restore.status, 1);
    EXPECT_TRUE(contains(restore.err, "gbak could not restore")) << restore.err;
    EXPECT_FALSE(fs::exists(database));
    EXPECT_FALSE(fs::exists(database + ".restoring"));
}

// Backups taken while another workstation saves documents: each holds every
// document whole or not at all, with its counter.
TEST_F(BackupRestore, BackupsTakenWhileAnotherWorkstationSavesAreConsistent)
{
    const fs::path saving = makeWorkstation("saving");
    // 40 documents of 4 notes each use notes N1 to N160.
    const int documents = 40;
    {
        // Each note is 1000.25, so a document of 4 notes totals 4001, the amount checked after
        // each restore.
        std::string script = "insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, BANKSUB) values ('B1', '台灣銀行', '1102');";
        for (int note = 1; note <= documents * 4; ++note)
            script += "insert into CHKRCV (ID, EXPDATE, ADVDATE, AMOUNT, CURRAMT, RATE, TRNACNT_ID, CHK_TYPE) "
                      "values ('N" + std::to_string(note) + "', '2024/04/28', '2024/04/20', 1000.25, 1000.25, 1, "
                      "'B1', '1');";
        fb::runScript(*openWorkstationDatabase(saving), script);
    }
    const std::string dir = saving.string() + "/";
    std::vector<std::string> args{NB_WORKSTATION_WORKER, dir, dir + "numbers", "B1"};
    for (int document = 0; document < documents; ++document) {
        std::string notes;
        // Document d gets notes 4d+1 to 4d+4, so document 0 gets "N1,N2,N3,N4".
        for (int i = 1; i <= 4; ++i)
            notes += (i > 1 ? "," : "") + ("N" + std::to_string(document * 4 + i));
        args.push_back(notes);
    }
    test::writeFile(dir + "go", "");
    test::ChildProcess worker(args, {{"NOTEBATCH_DBX_DIR", dir}});
    // Waits at most 60 seconds until the worker has written its numbers file or has ended, so
    // backups start while saving is under way.
    ASSERT_TRUE(test::waitUntil([&] { return !test::readFile(dir + "numbers").empty() || !worker.running(); },
                                std::chrono::seconds(60)));

    std::vector<std::string> backups;
    // ASSERT_EQ inside the lambda returns only from the lambda, so the test goes on after a failed
    // backup.
    const auto backup = [&] {
        backups.push_back(file("backup-" + std::to_string(backups.size()) + ".fbk"));
        const RunResult run = setup(saving, {"--backup", backups.back()});
        ASSERT_EQ(run.status, 0) << run.err;
    };
    // At most three backups while the worker runs; there may be none if it finishes first.
    while (worker.running() && backups.size() < 3)
        backup();
    ASSERT_TRUE(worker.waitFor(std::chrono::seconds(120)));
    ASSERT_TRUE(worker.exitedWith(0)) << worker.describeEnd();
    // One more once the worker has ended, holding all 40 documents.
    backup();

    std::set<std::int64_t> seen;
    const fs::path restored = makeWorkstation("restored");
    for (const std::string& backup : backups) {
        SCOPED_TRACE(backup);
        // Each backup in turn replaces the same restored workstation.
        ASSERT_EQ(setup(restored, {"--restore", backup, "--replace"}).status, 0);
        const auto db = openWorkstationDatabase(restored);
        const std::int64_t stored = scalar(*db, "select count(*) from NOTEBATCH_MASTER");
        seen.insert(stored);
        // Any document whose count, line count or amount is not 4, 4 and 4001 was caught half
        // saved.
        EXPECT_EQ(scalar(*db, "select count(*) from NOTEBATCH_MASTER m where m.TOTAL_COUNT <> 4 or "
                              "(select count(*) from NOTEBATCH_SUB s where s.MASTERBILLID = m.MASTERBILLID) <> 4 "
                              "or m.TOTAL_AMOUNT <> 4001"),
                  0);
        // No line may be left without its document.
        EXPECT_EQ(scalar(*db, "select count(*) from NOTEBATCH_SUB s where not exists "
                              "(select 1 from NOTEBATCH_MASTER m where m.MASTERBILLID = s.MASTERBILLID)"),
                  0);
        // LAST_ID less one must be at least the number of stored documents; coalesce makes it 0
        // when the counter table is empty.
        EXPECT_GE(scalar(*db, "select coalesce(max(LAST_ID), 1) - 1 from TEMP_NOTEBATCHID"), stored)
            << "every stored number was counted";
    }
    // The last backup was taken once the saving was done.
    expectSoundCopy(restored, saving);
    EXPECT_EQ(booksCheck(restored), "") << "the worker's documents agree with the books";
    // The largest count seen, from the last backup, must be all 40 documents.
    EXPECT_EQ(*seen.rbegin(), documents);
    // Two or more different counts show that at least one backup was taken while documents were
    // being saved.
    EXPECT_GT(seen.size(), 1u) << "no backup was taken while the documents were saved";
}

} // namespace
} // namespace nb::setup
