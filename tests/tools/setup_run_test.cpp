/*
 * Runs notebatch-setup, mostly in process through runInProcess and in a few tests as a separate
 * program, then checks the workstation folders and Firebird databases it leaves. DemoWorkstation
 * makes one demo workstation for the whole suite in SetUpTestSuite and shares its folder, run
 * result and open connection among its tests, which only read them. The other tests each make
 * their own scratch folder and cover bench data, refusals and failed runs that must leave nothing
 * behind, joining new or older databases, two workstations saving at once, and --upgrade-database.
 * Most database checks are counts through scalar, written so that any row breaking a rule makes
 * the count nonzero.
 */
#include "setup/bench_data.h"
#include "setup_runs.h"

#include "data/datapacket.h"
#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/query.h"
#include "data/firebird/script.h"
#include "forms/controls.h"
#include "notebatch/workstation_settings.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "statement/own_statements.h"
#include "statement/statement_file.h"
#include "support/child_process.h"
#include "support/test_engine.h"
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <sys/wait.h>

namespace nb::setup {
namespace {

namespace fs = std::filesystem;

// Local date as YYYY/MM/DD, the text form the date columns are compared against; the ten
// characters and the terminating null fit in the 16-byte buffer.
std::string todayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y/%m/%d", &local);
    return buf;
}

// Suite-wide fixture: the demo run is costly, so it is made once and every test only reads what it
// left.
class DemoWorkstation : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = std::make_unique<test::TempDir>();
        folder_ = scratch_->path() / "ws" / "demo";
        // Giving --password on the command line means the password is kept in the definition,
        // which the definition-file test expects.
        result_ = runInProcess({folder_.string(), "--demo", "--password", "pw-1"});
        // An ASSERT in a static function only returns from it, so database_ stays null on failure
        // and SetUp then fails each test with one clear message.
        ASSERT_EQ(result_.status, 0) << result_.err;
        database_ = openWorkstationDatabase(folder_);
    }
    void SetUp() override { ASSERT_TRUE(database_) << "the demo workstation could not be made"; }

    static void TearDownTestSuite()
    {
        // The connection is closed before the temporary folder holding its database file is
        // removed.
        database_.reset();
        scratch_.reset();
    }

    static inline std::unique_ptr<test::TempDir> scratch_;
    static inline fs::path folder_;
    static inline RunResult result_;
    static inline std::unique_ptr<fb::Connection> database_;
};

TEST_F(DemoWorkstation, DefinitionFilesNameTheEmbeddedDatabaseAndTheInterbaseDriver)
{
    const IniFile connections((folder_ / "dbxconnections.ini").string());
    const std::pair<const char*, std::string> expected[] = {
        {"DriverName", "Interbase"},
        {"Database", (folder_ / "notebatch.fdb").string()},
        {"User_Name", "SYSDBA"},
        {"Password", "pw-1"},
        {"SQLDialect", "3"},
        {"BlobSize", "-1"},
        {"CommitRetain", "False"},
        {"WaitOnLocks", "True"},
        {"LocaleCode", "0000"},
        {"Interbase TransIsolation", "ReadCommited"},
        {"Trim Char", "False"},
    };
    // Each expected key is read with "<missing>" as the default, so an absent key and a wrong
    // value both fail and are told apart.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(connections.readString("Lodmar", key, "<missing>"), value) << key;
    // These keys must be present but empty; the "<missing>" default tells an absent key from an
    // empty one.
    for (const char* key : {"RoleName", "ServerCharSet", "ErrorResourceFile"})
        EXPECT_EQ(connections.readString("Lodmar", key, "<missing>"), "") << key;

    const IniFile drivers((folder_ / "dbxdrivers.ini").string());
    EXPECT_EQ(drivers.readString("Interbase", "LibraryName"), "libfbclient.so");
    EXPECT_EQ(drivers.readString("Interbase", "GetDriverFunc"), "getSQLDriverINTERBASE");
    EXPECT_EQ(drivers.readString("Interbase", "VendorLib"), "libfbclient.so.2");

    EXPECT_TRUE(fs::is_regular_file(folder_ / "firebird" / "firebird.conf"));
    // Masking with perms::all leaves only the permission bits; the file must be readable and
    // writable by its owner alone.
    EXPECT_EQ(fs::status(folder_ / "dbxconnections.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "it holds the password";
}

TEST_F(DemoWorkstation, RightsAndWorkstationFilesReadBack)
{
    // Power.dat holds one row, for FormNoteBatch, with each of the seven rights set to 1.
    const DataPacket rights = readDataPacket((folder_ / "Power.dat").string());
    ASSERT_EQ(rights.rows.size(), 1u);
    EXPECT_EQ(valueToText(rights.rows[0][*rights.fieldIndex("Form_name")]), "FormNoteBatch");
    for (const char* right : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"}) {
        ASSERT_TRUE(rights.fieldIndex(right)) << right;
        EXPECT_EQ(valueToInteger(rights.rows[0][*rights.fieldIndex(right)]), 1) << right;
    }

    const DataPacket workstation = readDataPacket((folder_ / "Vantrel.dat").string());
    ASSERT_FALSE(workstation.rows.empty());
    const std::string depNo = valueToText(workstation.rows[0][*workstation.fieldIndex("DEP_NO")]);
    EXPECT_EQ(valueToText(workstation.rows[0][*workstation.fieldIndex("ACC_LINK")]), "Y");
    // The workstation's department must be a real row of ACC_DEPART.
    EXPECT_EQ(scalar(*database_, "select count(*) from ACC_DEPART where DEP_NO = :DEP_NO", {{"DEP_NO", depNo}}), 1);
    // The window's accounting link box starts ticked, as the summary says.
    UserContext context;
    // The flag goes through the same WorkstationSettings call the window uses, so "Y" in
    // Vantrel.dat must end as a ticked box.
    context.AccLinkFlag = valueToText(workstation.rows[0][*workstation.fieldIndex("ACC_LINK")]);
    CheckControl linkBox{"CheckBox1"};
    WorkstationSettings(folder_.string() + "/", "FormNoteBatch").applyAccountingLink(linkBox, context);
    EXPECT_TRUE(linkBox.checked());

    // The demo documents are saved under this USERID, so at least one master row must carry it.
    const std::string userId = IniFile((folder_ / "Vantrel.ini").string()).readString("privite", "USERID");
    EXPECT_FALSE(userId.empty());
    EXPECT_GT(scalar(*database_, "select count(*) from NOTEBATCH_MASTER where EMPLOYEE_ID = :ID", {{"ID", userId}}), 0);
}

TEST_F(DemoWorkstation, DatabaseHoldsDemoRowsAndCandidatesAroundToday)
{
    auto& db = *database_;
    // Row counts are held within bounds, from 4 to 6 departments, 4 to 5 accounts and 60 to 120
    // notes, rather than to exact numbers.
    EXPECT_GE(scalar(db, "select count(*) from ACC_DEPART"), 4);
    EXPECT_LE(scalar(db, "select count(*) from ACC_DEPART"), 6);
    EXPECT_GE(scalar(db, "select count(*) from BANK_ACCOUNT"), 4);
    EXPECT_LE(scalar(db, "select count(*) from BANK_ACCOUNT"), 5);
    EXPECT_GE(scalar(db, "select count(*) from CHKRCV"), 60);
    EXPECT_LE(scalar(db, "select count(*) from CHKRCV"), 120);
    EXPECT_EQ(scalar(db, "select count(*) from SYS_FORMDATA"), 0);

    // Every note belongs to a known account; notes of both types, local and
    // foreign currency, due on both sides of today.
    EXPECT_EQ(scalar(db, "select count(*) from CHKRCV c where not exists "
                         "(select 1 from BANK_ACCOUNT b where b.ACNT_ID = c.TRNACNT_ID)"),
              0);
    EXPECT_GT(scalar(db, "select count(*) from CHKRCV where CHK_TYPE = '2'"), 0);
    // RATE between 31 and 33 picks foreign-currency notes.
    EXPECT_GT(scalar(db, "select count(*) from CHKRCV where RATE > 31 and RATE < 33"), 0);
    // Dates compare as text, which orders correctly because the format is zero-padded and starts
    // with the year; one note due before today and one after.
    EXPECT_GT(scalar(db, "select count(*) from CHKRCV where EXPDATE < :TODAY", {{"TODAY", todayText()}}), 0);
    EXPECT_GT(scalar(db, "select count(*) from CHKRCV where EXPDATE > :TODAY", {{"TODAY", todayText()}}), 0);
    // RATE 1 marks local currency, where the foreign amount must equal the amount.
    EXPECT_EQ(scalar(db, "select count(*) from CHKRCV where RATE = 1 and CURRAMT <> AMOUNT"), 0);

    // The cashing window's candidate query, for today, finds notes for at
    // least one account.
    EXPECT_GT(scalar(db,
                     "select max(n) from (select count(*) n from CHKRCV "
                     "where ADVDATE <= :BILL_DATE and CHK_TYPE = '1' group by TRNACNT_ID)",
                     {{"BILL_DATE", todayText()}}),
              0);
}

TEST_F(DemoWorkstation, SavedDocumentsMatchTheirLinesNotesAndCounters)
{
    auto& db = *database_;
    // At least three saved documents, so the checks below have rows to hold.
    ASSERT_GE(scalar(db, "select count(*) from NOTEBATCH_MASTER"), 3);
    // Totals are those of the ticked lines.
    EXPECT_EQ(scalar(db, "select count(*) from NOTEBATCH_MASTER m where m.TOTAL_COUNT <> "
                         "(select count(*) from NOTEBATCH_SUB s where s.MASTERBILLID = m.MASTERBILLID "
                         "and s.CHECKED = 'T') or m.TOTAL_AMOUNT <> (select sum(AMOUNT) from NOTEBATCH_SUB s "
                         "where s.MASTERBILLID = m.MASTERBILLID) or m.TOTAL_CURRAMT <> (select sum(CURRAMT) "
                         "from NOTEBATCH_SUB s where s.MASTERBILLID = m.MASTERBILLID)"),
              0);
    // Every line is ticked, so the total counting ticked lines and the sums over all lines above
    // describe the same lines.
    EXPECT_EQ(scalar(db, "select count(*) from NOTEBATCH_SUB where CHECKED <> 'T'"), 0);
    // Numbered after their date, ledger account of their bank account.
    EXPECT_EQ(scalar(db, "select count(*) from NOTEBATCH_MASTER m where char_length(MASTERBILLID) <> 12 "
                         "or substring(MASTERBILLID from 1 for 8) <> replace(BILL_DATE, '/', '') "
                         "or MAIN_ACCNO is distinct from "
                         "(select BANKSUB from BANK_ACCOUNT b where b.ACNT_ID = m.ACNT_ID)"),
              0);
    // Each line is a note of the document's account that was due by its date.
    EXPECT_EQ(scalar(db, "select count(*) from NOTEBATCH_SUB s join NOTEBATCH_MASTER m "
                         "on m.MASTERBILLID = s.MASTERBILLID where not exists (select 1 from CHKRCV c "
                         "where c.ID = s.CHK_ID and c.TRNACNT_ID = m.ACNT_ID and c.ADVDATE <= m.BILL_DATE "
                         "and c.AMOUNT = s.AMOUNT)"),
              0);
    // Each date's counter is one past its last number, with no date left out.
    EXPECT_EQ(scalar(db, "select count(*) from TEMP_NOTEBATCHID t where t.LAST_ID <> 1 + "
                         "(select count(*) from NOTEBATCH_MASTER m where m.BILL_DATE = t.BILL_DATE)"),
              0);
    // One counter row for each date that has documents, neither more nor fewer.
    EXPECT_EQ(scalar(db, "select count(distinct BILL_DATE) from NOTEBATCH_MASTER"),
              scalar(db, "select count(*) from TEMP_NOTEBATCHID"));
}

TEST_F(DemoWorkstation, TheBankFilesOfTheFirstAccountSayTheSameOfItsNotes)
{
    const fs::path files = folder_ / "statements";
    // Bill.ini remembers the statements folder as the last one used.
    EXPECT_EQ(IniFile((folder_ / "Bill.ini").string()).readString("Statement", "LastFolder"), files.string());
    const statement::Statement wholeCamt = statement::readStatementFile((files / "TWB01-camt053.xml").string());
    const statement::Statement csv = statement::readStatementFile((files / "TWB01-big5.csv").string());
    EXPECT_EQ(wholeCamt.accounts, (std::vector<std::string>{"201-10-012345", "045-001-01234-5"}));
    EXPECT_TRUE(csv.accounts.empty()) << "an account history names no account";
    // The camt.053 file names two accounts; ownStatements keeps the statement of TWB01's account
    // and counts the one left out.
    const statement::Statement camt = *statement::ownStatements(wholeCamt, "045-001-01234-5");
    EXPECT_EQ(camt.otherStatements, 1u);
    // The CSV, an account history, must list the same entries in the same order, compared entry by
    // entry on amount, value date and returned flag.
    ASSERT_EQ(csv.entries.size(), camt.entries.size());
    std::size_t returned = 0;
    std::size_t unnumbered = 0;
    for (std::size_t i = 0; i < camt.entries.size(); ++i) {
        const auto& a = camt.entries[i];
        const auto& b = csv.entries[i];
        EXPECT_EQ(std::tie(a.amount, a.valueDate, a.returned), std::tie(b.amount, b.valueDate, b.returned))
            << a.origin;
        // The bool adds 0 or 1 to each counter.
        returned += a.returned;
        unnumbered += a.chequeNumber.empty();
        // Each entry with a cheque number must match exactly one note of TWB01.
        if (!a.chequeNumber.empty()) {
            EXPECT_EQ(scalar(*database_, "select count(*) from CHKRCV where ID = :ID and TRNACNT_ID = 'TWB01'",
                             {{"ID", a.chequeNumber}}),
                      1)
                << a.chequeNumber;
        }
    }
    EXPECT_GE(returned, 1u);
    // At least three entries carry no cheque number, as the message lists.
    EXPECT_GE(unnumbered, 3u) << "one probable, one sum of two, one that pays no note";
}

TEST_F(DemoWorkstation, DatabaseKeepsForcedWritesAndTheSummaryTellsHowToStart)
{
    // MON$FORCED_WRITES is 1 when forced writes are on.
    EXPECT_EQ(scalar(*database_, "select MON$FORCED_WRITES from MON$DATABASE"), 1);
    EXPECT_TRUE(contains(result_.out, folder_.string()));
    EXPECT_TRUE(contains(result_.out, "notebatch.fdb"));
    EXPECT_TRUE(contains(result_.out, "./notebatch"));
    // The summary names the folder, the database file and how to start the program, but never the
    // password.
    EXPECT_FALSE(contains(result_.out + result_.err, "pw-1"));
}

TEST(BenchWorkstation, ScaleGivesTenLinesPerDocumentAndTheCandidatesOfBench)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "bench";
    // runProgram runs the real program; --scale 50 asks for 50 documents, which at ten lines each
    // gives the 500 lines reported on stderr.
    const RunResult run = runProgram(folder.string() + " --scale 50 --bench-notes 200", scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "NOTEBATCH_SUB: 500 rows")) << run.err;

    const auto db = openWorkstationDatabase(folder);
    EXPECT_EQ(scalar(*db, "select count(*) from NOTEBATCH_MASTER"), 50);
    EXPECT_EQ(scalar(*db, "select count(*) from NOTEBATCH_SUB"), 500);
    EXPECT_EQ(scalar(*db, "select count(*) from NOTEBATCH_MASTER m where 10 <> (select count(*) from "
                          "NOTEBATCH_SUB s where s.MASTERBILLID = m.MASTERBILLID)"),
              0);
    // --bench-notes 200 must give exactly 200 candidates: type '1' notes of the bench account
    // already advanced on the bench cashing date.
    EXPECT_EQ(scalar(*db,
                     "select count(*) from CHKRCV where ADVDATE <= :BILL_DATE and TRNACNT_ID = :ACNT_ID "
                     "and CHK_TYPE = '1'",
                     {{"BILL_DATE", dateText(benchCashingDate())}, {"ACNT_ID", std::string(kBenchAccountId)}}),
              200);
    // More than 200 BENCH notes in all, so the candidate query's filters on date and type really
    // leave some out.
    EXPECT_GT(scalar(*db, "select count(*) from CHKRCV where TRNACNT_ID = 'BENCH'"), 200)
        << "notes the candidate query must leave out";
    EXPECT_EQ(scalar(*db, "select count(*) from BANK_ACCOUNT where ACNT_ID = 'BENCH'"), 1);
    // Every bench document is dated before the bench cashing date.
    EXPECT_EQ(scalar(*db, "select count(*) from NOTEBATCH_MASTER where BILL_DATE >= :DAY",
                     {{"DAY", dateText(benchCashingDate())}}),
              0);
    // LAST_ID - 1 is how many numbers each date has handed out; summed over dates it must equal
    // the 50 documents.
    EXPECT_EQ(scalar(*db, "select sum(LAST_ID - 1) from TEMP_NOTEBATCHID"), 50);
}

TEST(BenchWorkstation, HeadersOnlyMakesDocumentsWithoutLines)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "bench";
    const RunResult run = runProgram(folder.string() + " --scale 30 --headers-only --bench-notes 0", scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "30 documents without lines")) << run.out;

    const auto db = openWorkstationDatabase(folder);
    // --headers-only gives 30 documents with zero totals and not a single line.
    EXPECT_EQ(scalar(*db, "select count(*) from NOTEBATCH_MASTER where TOTAL_COUNT = 0 and TOTAL_AMOUNT = 0"), 30);
    EXPECT_EQ(scalar(*db, "select count(*) from NOTEBATCH_SUB"), 0);
    EXPECT_EQ(scalar(*db, "select sum(LAST_ID - 1) from TEMP_NOTEBATCHID"), 30);
}

TEST(SetupRefusal, AFolderWithADatabaseIsReplacedOnlyWithForce)
{
    test::TempDir scratch;
    const std::string folder = (scratch.path() / "ws").string();
    // A first plain run makes a workstation whose database holds no notes.
    ASSERT_EQ(runInProcess({folder}).status, 0);

    // The second run finds the database, exits with 1, names --force, and leaves CHKRCV empty.
    const RunResult again = runInProcess({folder, "--demo"});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(contains(again.err, "already holds")) << again.err;
    EXPECT_TRUE(contains(again.err, "--force")) << again.err;
    EXPECT_EQ(scalar(*openWorkstationDatabase(folder), "select count(*) from CHKRCV"), 0) << "left as it was";

    // With --force the demo run replaces the database and notes appear.
    const RunResult forced = runInProcess({folder, "--demo", "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_GT(scalar(*openWorkstationDatabase(folder), "select count(*) from CHKRCV"), 0);
}

TEST(SetupFailure, ADatabaseThatCannotBeCreatedLeavesNoFolderAndNoPassword)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "new" / "ws";
    // The database path lies in a folder that does not exist, so creating it fails.
    const RunResult run = runInProcess({folder.string(), "--database", (scratch.path() / "missing" / "x.fdb").string(),
                                        "--create-database", "--password", "s3cret-pw"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "Cannot create database")) << run.err;
    EXPECT_FALSE(contains(run.out + run.err, "s3cret-pw"));
    // The run must remove even the parent folder "new" that it made for the workstation.
    EXPECT_FALSE(fs::exists(scratch.path() / "new"));
}

TEST(SetupCredentials, APasswordFromTheEnvironmentStaysOutOfTheDefinition)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "ws";
    // The password comes only from the lookup's ISC_PASSWORD.
    const RunResult run = runInProcess({folder.string()}, [](const std::string& name) {
        return name == "ISC_PASSWORD" ? std::string("env-pw-7") : std::string();
    });
    ASSERT_EQ(run.status, 0) << run.err;
    const IniFile connections((folder / "dbxconnections.ini").string());
    EXPECT_EQ(connections.readString("Lodmar", "Password", "<missing>"), "");
    // Checked both by key and in the raw text, so the password appears under no other key either.
    EXPECT_FALSE(contains(test::readFile((folder / "dbxconnections.ini").string()), "env-pw-7"));
}

// A workstation joining a database that lacks the module's tables is
// refused with their names, and neither the folder nor the database changes.
TEST(SetupJoin, ADatabaseWithoutTheModulesTablesIsRefusedNamingThem)
{
    // The database here is a local file opened by the engine directly.
    test::useClassicTestEngine();
    test::TempDir scratch;
    const std::string database = (scratch.path() / "other.fdb").string();
    // A new database holding only two user tables, SYS_FORMDATA and NOTEBATCH_MASTER, with no
    // other module table.
    fb::createDatabase(database, "SYSDBA", "", fb::ForcedWrites::Off);
    {
        fb::ConnectionDefinition definition;
        definition.database = database;
        fb::Connection connection("Other", definition);
        fb::runScript(connection, "create table SYS_FORMDATA (FORM_NAME varchar(40));"
                                  "create table NOTEBATCH_MASTER (MASTERBILLID varchar(20))");
    }

    const fs::path folder = scratch.path() / "ws2";
    const RunResult run = runInProcess({folder.string(), "--database", database});
    EXPECT_EQ(run.status, 1);
    // Each missing module table is named, the present SYS_FORMDATA is not, and
    // NOTEBATCH_VOUCHER_DUE is not counted as missing.
    for (const char* missing : {"NOTEBATCH_SUB", "TEMP_NOTEBATCHID", "CHKRCV", "BANK_ACCOUNT", "ACC_DEPART",
                                "ACC_MAIN", "ACC_MAST"})
        EXPECT_TRUE(contains(run.err, missing)) << run.err;
    EXPECT_FALSE(contains(run.err, "SYS_FORMDATA")) << run.err;
    EXPECT_FALSE(contains(run.err, "NOTEBATCH_VOUCHER_DUE")) << "an upgrade adds it: " << run.err;
    EXPECT_TRUE(contains(run.err, "--create-database")) << run.err;
    // The refused join leaves no workstation folder behind.
    EXPECT_FALSE(fs::exists(folder));

    fb::ConnectionDefinition definition;
    definition.database = database;
    fb::Connection connection("Other", definition);
    connection.connect();
    // Still exactly two user tables: the refused join created none.
    EXPECT_EQ(scalar(connection, "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0"), 2);
}

// A database an earlier version made, without the table of vouchers owed:
// a workstation joins it as it is and is told how to add the table.
TEST(SetupJoin, AnOlderDatabaseWithoutTheVoucherMarksIsJoinedAndTheUpgradeNamed)
{
    test::TempDir scratch;
    const fs::path first = scratch.path() / "ws1";
    ASSERT_EQ(runInProcess({first.string()}).status, 0);
    // Dropping the table makes the database look like one an earlier version made.
    fb::runScript(*openWorkstationDatabase(first), "drop table NOTEBATCH_VOUCHER_DUE");

    const fs::path second = scratch.path() / "ws2";
    const RunResult joined = runInProcess({second.string(), "--database", (first / "notebatch.fdb").string()});
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_TRUE(contains(joined.out, "lacks the table NOTEBATCH_VOUCHER_DUE")) << joined.out;
    EXPECT_TRUE(contains(joined.out, "notebatch-setup " + second.string() + " --upgrade-database")) << joined.out;
    // Joining does not add the table; that is left to --upgrade-database.
    EXPECT_EQ(scalar(*openWorkstationDatabase(second),
                     "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'NOTEBATCH_VOUCHER_DUE'"),
              0);
}

// Two workstations on one database, the second joining the one the first
// created: the window's logic saves documents on both at once, each under a
// number of its own. On the test server when there is one.
TEST(TwoWorkstations, TheSecondJoinsTheFirstsDatabaseAndBothSave)
{
    test::useClassicTestEngine();
    test::TempDir scratch;
    // The location is the local shared.fdb or, as the comment above says, one on the test server;
    // dropped is declared right after, so it is destroyed after everything below that uses the
    // database.
    const std::string database =
        test::testDatabaseLocation((scratch.path() / "shared.fdb").string(), scratch.path().filename().string());
    const test::DroppedOnServer dropped(database);
    const fs::path first = scratch.path() / "ws1";
    const fs::path second = scratch.path() / "ws2";

    const RunResult created = runInProcess({first.string(), "--database", database, "--create-database"}, testCredentials);
    ASSERT_EQ(created.status, 0) << created.err;
    {
        auto connection = openWorkstationDatabase(first);
        std::string script = "insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, BANKSUB) values ('B1', '台灣銀行', '1102');";
        // Six notes, N1 to N6, for account B1, advanced before they are due and of type '1', one
        // for each document to be saved.
        for (int note = 1; note <= 6; ++note)
            script += "insert into CHKRCV (ID, EXPDATE, ADVDATE, AMOUNT, CURRAMT, RATE, TRNACNT_ID, CHK_TYPE) "
                      "values ('N" + std::to_string(note) + "', '2024/04/28', '2024/04/20', 1000, 1000, 1, 'B1', '1');";
        fb::runScript(*connection, script);
    }

    const RunResult joined = runInProcess({second.string(), "--database", database}, testCredentials);
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_TRUE(contains(joined.out, "joins the database")) << joined.out;
    // The second workstation has no database file of its own; both definitions name the same
    // database.
    EXPECT_FALSE(fs::exists(second / "notebatch.fdb"));
    EXPECT_EQ(IniFile((second / "dbxconnections.ini").string()).readString("Lodmar", "Database"),
              IniFile((first / "dbxconnections.ini").string()).readString("Lodmar", "Database"));

    // Three documents on each, each cashing a note of its own.
    std::vector<std::unique_ptr<test::ChildProcess>> workers;
    int note = 0;
    // The note counter runs on across both folders, so the first worker gets N1 to N3 and the
    // second N4 to N6; both children are started before either is waited for, so they save at the
    // same time.
    for (const fs::path& folder : {first, second}) {
        test::writeFile((folder / "go").string(), "");
        const std::string dir = folder.string() + "/";
        // Arguments: the workstation folder, the file the worker writes its numbers to, the
        // account, then the notes to cash.
        std::vector<std::string> args{NB_WORKSTATION_WORKER, dir, dir + "numbers", "B1"};
        for (int document = 0; document < 3; ++document)
            args.push_back("N" + std::to_string(++note));
        workers.push_back(
            std::make_unique<test::ChildProcess>(args, test::ChildProcess::Environment{{"NOTEBATCH_DBX_DIR", dir}}));
    }
    std::set<std::string> numbers;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        // 120 seconds per worker; the ASSERT stops the test rather than waiting on a hung child.
        ASSERT_TRUE(workers[i]->waitFor(std::chrono::seconds(120)));
        EXPECT_TRUE(workers[i]->exitedWith(0)) << workers[i]->describeEnd();
        std::istringstream lines(test::readFile(((i == 0 ? first : second) / "numbers").string()));
        for (std::string line; std::getline(lines, line);) {
            // Each line must start with "stored "; collecting whole lines in a set means any
            // number stored twice shrinks the count below six.
            EXPECT_EQ(line.rfind("stored ", 0), 0u) << line;
            numbers.insert(line);
        }
    }
    EXPECT_EQ(numbers.size(), 6u) << "a number of its own for each document";
    // All six documents are seen from the second workstation too.
    EXPECT_EQ(scalar(*openWorkstationDatabase(second), "select count(*) from NOTEBATCH_MASTER"), 6);
}

// The indexes of NOTEBATCH_SUB on CHK_ID alone: "name:unique" each.
std::string noteIndexes(fb::Connection& connection)
{
    fb::Query query(connection, "Indexes");
    // list() joins the entries with spaces, and coalesce turns a null unique flag into 0; a plain
    // index gives "IX_NOTEBATCH_SUB_NOTE:0".
    query.addLine("select list(trim(i.RDB$INDEX_NAME) || ':' || coalesce(i.RDB$UNIQUE_FLAG, 0), ' ')");
    query.addLine(" from RDB$INDICES i join RDB$INDEX_SEGMENTS g on g.RDB$INDEX_NAME = i.RDB$INDEX_NAME");
    query.addLine(" where i.RDB$RELATION_NAME = 'NOTEBATCH_SUB' and g.RDB$FIELD_NAME = 'CHK_ID'");
    query.open();
    return query.field(0).asString();
}

// Counts the table by name: 0 before an upgrade, 1 after it.
const std::string kVoucherDueTables =
    "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'NOTEBATCH_VOUCHER_DUE'";

// A workstation on a database an earlier version made: a plain index of
// notes, no table of vouchers owed, and documents that may share notes.
TEST(SetupUpgrade, NotesOnSeveralDocumentsAreNamedAndOnceSettledTheDatabaseKeepsEachOnOne)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "ws";
    ASSERT_EQ(runInProcess({folder.string()}).status, 0);
    {
        auto db = openWorkstationDatabase(folder);
        // Turns the database into an older one: the voucher table is dropped, the unique note
        // index is replaced by a plain one, N1 and N3 each go on two documents, N2 on one, and two
        // lines carry no note.
        fb::runScript(*db, "drop table NOTEBATCH_VOUCHER_DUE;"
                           "drop index UX_NOTEBATCH_SUB_NOTE;"
                           "create index IX_NOTEBATCH_SUB_NOTE on NOTEBATCH_SUB (CHK_ID);"
                           "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202404300002', 'N1');"
                           "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202404300001', 'N1');"
                           "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202404300001', 'N2');"
                           "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202405010001', 'N3');"
                           "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202405010002', 'N3');"
                           // Lines without a note share nothing.
                           "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202405010001', null);"
                           "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202405010002', null)");
    }
    const std::string definition = test::readFile((folder / "dbxconnections.ini").string());

    // The upgrade must refuse, listing each shared note with its documents in order, indented by
    // two spaces, one note per line; N2, on a single document, is not listed.
    const RunResult refused = runInProcess({folder.string(), "--upgrade-database"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "\n  N1: 202404300001 202404300002\n  N3: 202405010001 202405010002\n"))
        << refused.err;
    EXPECT_FALSE(contains(refused.err, "N2")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "Nothing in the database was changed")) << refused.err;
    // The refusal left the plain index and the missing table as they were.
    EXPECT_EQ(noteIndexes(*openWorkstationDatabase(folder)), "IX_NOTEBATCH_SUB_NOTE:0");
    EXPECT_EQ(scalar(*openWorkstationDatabase(folder), kVoucherDueTables), 0);

    // Removing the second document's line of N1 and of N3 settles the sharing; the lines without a
    // note stay, to show nulls do not block the unique index.
    fb::runScript(*openWorkstationDatabase(folder),
                  "delete from NOTEBATCH_SUB where MASTERBILLID in ('202404300002', '202405010002') "
                  "and CHK_ID is not null");
    const RunResult upgraded = runInProcess({folder.string(), "--upgrade-database"});
    ASSERT_EQ(upgraded.status, 0) << upgraded.err;
    EXPECT_TRUE(contains(upgraded.out, " now keeps each note on one cashing document")) << upgraded.out;
    EXPECT_TRUE(contains(upgraded.out, " now keeps the documents whose voucher must be built again")) << upgraded.out;
    auto db = openWorkstationDatabase(folder);
    EXPECT_EQ(noteIndexes(*db), "UX_NOTEBATCH_SUB_NOTE:1");
    EXPECT_EQ(scalar(*db, kVoucherDueTables), 1);
    // Inserting into the new table shows it is usable.
    fb::runScript(*db, "insert into NOTEBATCH_VOUCHER_DUE (MASTERBILLID, DUE_SINCE) values ('202404300001', "
                       "current_timestamp)");
    try {
        // N1 is still on 202404300001, so a line of another document taking it must break the
        // unique index.
        fb::runScript(*db, "insert into NOTEBATCH_SUB (MASTERBILLID, CHK_ID) values ('202405020001', 'N1')");
        ADD_FAILURE() << "a second document took N1";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.what();
    }
    // The upgrade leaves the definition file byte for byte as it was.
    EXPECT_EQ(test::readFile((folder / "dbxconnections.ini").string()), definition);

    // A second upgrade changes nothing, exits with 0 and says both changes were already in place.
    const RunResult again = runInProcess({folder.string(), "--upgrade-database"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(contains(again.out, " already kept each note")) << again.out;
    EXPECT_TRUE(contains(again.out, " already kept the documents whose voucher")) << again.out;
}

TEST(SetupUpgrade, AFolderThatIsNoWorkstationIsRefused)
{
    test::TempDir scratch;
    // The scratch folder itself, still empty, serves as the folder.
    const RunResult run = runInProcess({scratch.path().string(), "--upgrade-database"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "holds no workstation")) << run.err;
    // The refusal creates nothing in it.
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(SetupFailure, AFileThatCannotBeWrittenTakesBackTheDatabaseAndEveryFile)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "ws";
    // A directory already stands where the demo must write Bitmap2.bmp, so that write fails
    // partway through the run.
    fs::create_directories(folder / "Bitmap2.bmp" / "in-the-way");
    const RunResult run = runInProcess({folder.string(), "--demo"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "Bitmap2.bmp")) << run.err;
    EXPECT_TRUE(fs::is_directory(folder));
    // The run must name the file, and the folder is expected to remain and be empty afterwards.
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing of the run is left";
}

// Not /tmp/firebird, which a Firebird server that has run keeps to itself,
// nor anything of the user's: every user of the database shares the folder.
TEST(SetupLockFolder, TheEngineKeepsItsLocksBesideTheDatabase)
{
    test::TempDir scratch;
    const fs::path folder = scratch.path() / "ws";
    // Runs the real program as a child with FIREBIRD_LOCK and FIREBIRD set empty, so the lock
    // folder can only come from the program; fb_init appearing in firebird-lock shows the engine
    // used the workstation folder.
    test::ChildProcess setup({NB_SETUP_PROGRAM, folder.string()}, {{"FIREBIRD_LOCK", ""}, {"FIREBIRD", ""}});
    ASSERT_TRUE(setup.waitFor(std::chrono::seconds(60)));
    ASSERT_TRUE(setup.exitedWith(0)) << setup.describeEnd();
    EXPECT_TRUE(fs::exists(folder / "firebird-lock" / "fb_init"));
}

TEST(SetupFailure, TheProgramRejectsABadOptionWithItsUsage)
{
    test::TempDir scratch;
    // --scale=many is a usage error: exit status 2, where the other failures above give 1.
    const RunResult run = runProgram((scratch.path() / "ws").string() + " --scale=many", scratch);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.err, "--scale needs a whole number")) << run.err;
    EXPECT_TRUE(contains(run.err, "usage: notebatch-setup DIR")) << run.err;
    // The message and the usage line go to stderr, and no workstation folder is made.
    EXPECT_FALSE(fs::exists(scratch.path() / "ws"));
}

} // namespace
} // namespace nb::setup
