/*
 * Turns parsed options into a workstation folder, or runs one maintenance command on the database
 * of an existing one. runSetup first sends upgrade, clerk, backup and restore requests elsewhere.
 * Otherwise it prepares the folder, makes or checks the database, copies the programs and writes
 * the configuration files, then prints a summary. Everything it makes is registered with one
 * SetupUndo as it is made, and keep() is called only after the last file is written, so a raised
 * error or a raising checkpoint takes it all back, newest first. runSetupCommand turns this into
 * exit statuses for the command line.
 */
#include "setup/setup_run.h"

#include "data/firebird/connection.h"
#include "data/firebird/engine_root.h"
#include "data/firebird/lock_folder.h"
#include "data/firebird/script.h"
#include "platform/host_dir.h"
#include "platform/ini_file.h"
#include "platform/program_info.h"
#include "setup/bench_data.h"
#include "setup/bulk_inserter.h"
#include "setup/change_log_install.h"
#include "setup/check_mark_images.h"
#include "setup/clerk_command.h"
#include "setup/demo_data.h"
#include "setup/demo_statements.h"
#include "setup/database_admin.h"
#include "setup/file_output.h"
#include "setup/note_index_upgrade.h"
#include "setup/setup_undo.h"
#include "setup/workstation_files.h"
#include "setup/workstation_backup.h"
#include "setup/workstation_database.h"
#include "setup/workstation_programs.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace nb::setup {

namespace fs = std::filesystem;

namespace {

// Name of the folder inside the workstation folder that holds the demo account's bank files; it is
// also a key of the summary's table of roles.
constexpr const char* kStatementFolderName = "statements";

// The first folder of `folder` that does not exist yet, so that taking back a
// created folder also takes back the parents made for it.
fs::path firstMissingFolder(const fs::path& folder)
{
    fs::path missing;
    // Walks up from the folder while each level is absent and remembers the highest absent one:
    // for /a/b/c where only /a exists it returns /a/b, and it returns an empty path when the
    // folder itself exists.
    for (fs::path p = folder; !p.empty() && !fs::exists(p); p = p.parent_path()) {
        missing = p;
        // A root is its own parent, so this ends the walk there even if the root reports as
        // missing.
        if (p == p.parent_path())
            break;
    }
    return missing;
}

// Makes sure the folder exists and can be written to; any folders it creates, parents included,
// are registered with undo so a failed run removes them.
void prepareFolder(const fs::path& folder, SetupUndo& undo)
{
    std::error_code ec;
    // An existing path that is a plain file is refused rather than written over.
    if (fs::exists(folder, ec)) {
        if (!fs::is_directory(folder, ec))
            throw SetupError(folder.string() + " exists and is not a folder");
    } else {
        // Taken before create_directories, because afterwards every level exists and the first
        // missing one could no longer be found.
        const fs::path created = firstMissingFolder(folder);
        if (!fs::create_directories(folder, ec) || ec)
            throw SetupError("cannot create the folder " + folder.string() + ": " + ec.message());
        undo.add(created);
    }
    // Writing files needs both write and search permission on the folder; an existing read-only
    // folder is refused here, before any database is made.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw SetupError("cannot write into the folder " + folder.string());
}

// Throws when the folder already holds either the database file or the connection definitions
// file, unless --force was given; with --force the loop passes over both.
void refuseExistingWorkstation(const fs::path& folder, bool force)
{
    for (const char* marker : {kDatabaseFileName, "dbxconnections.ini"}) {
        const fs::path path = folder / marker;
        if (!fs::exists(path) || force)
            continue;
        throw SetupError(folder.string() + " already holds a workstation (" + path.string()
                         + "); run again with --force to replace it");
    }
}

// Reads a whole script as bytes; a file that cannot be read, and one that is empty, are both
// refused with the path that was tried.
std::string readDatabaseScript(const std::string& name)
{
    const fs::path path = findDatabaseScript(name);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file || text.str().empty())
        throw SetupError("cannot read the database script " + path.string());
    return text.str();
}

std::string readSchemaScript()
{
    return readDatabaseScript("schema.sql");
}

// What loading put into a new database, for the summary and the demo files: row counts per demo
// table, and the demo statements, present only with --demo. A joined database leaves both empty.
struct Loaded {
    std::map<std::string, std::size_t> demoRows;
    std::optional<DemoStatements> statements;
};

// The definition this run connects with. It always carries the password in use, even when the file
// written later must not; writeFiles decides separately what is stored.
fb::ConnectionDefinition definitionFor(const SetupOptions& options, const std::string& connectionString)
{
    fb::ConnectionDefinition definition;
    definition.name = "Lodmar";
    definition.driverName = "Interbase";
    definition.database = connectionString;
    definition.userName = options.user;
    definition.password = options.password;
    return definition;
}

// Runs the schema first, then the optional demo and benchmark data, then the change log, on a
// database that has just been created.
void loadDatabase(const SetupOptions& options, const std::string& connectionString, const std::string& schema,
                  Loaded& loaded, std::ostream& err, const Checkpoint& checkpoint)
{
    fb::Connection connection("Lodmar", definitionFor(options, connectionString));
    connection.connect();
    fb::runScript(connection, schema);

    if (options.demo) {
        // One day serves both the rows and the statements built from them, so the bank files match
        // the documents in the database.
        const Day day = today();
        const std::vector<TableRows> demo = makeDemoData(day);
        for (const TableRows& table : demo) {
            insertRows(connection, table);
            // Keyed by table name, so a table that appears twice in the demo data keeps only its
            // last count.
            loaded.demoRows[table.table] = table.rows.size();
        }
        loaded.statements = makeDemoStatements(demo, day);
    }
    // The checkpoint is passed on so a long benchmark load can be stopped part way; headersOnly
    // turns the writing of lines off.
    if (options.scale)
        writeBenchData(connection, {*options.scale, options.benchNotes, checkpoint, !options.headersOnly}, err);
    // After the demo and benchmark data, which nobody entered: the log
    // begins with the database's first use.
    installChangeLog(connection, readDatabaseScript("change_log.sql"));
}

// Reads the schema script before the database is created, so a missing script leaves nothing
// behind.
Loaded createDatabase(const SetupOptions& options, const std::string& connectionString, bool localFile,
                      SetupUndo& undo, std::ostream& err, const Checkpoint& checkpoint)
{
    const std::string schema = readSchemaScript();
    // Created with forced writes off and switched to forced writes only after loading has
    // finished; a run stopped in between has the database removed by undo.
    fb::createDatabase(connectionString, options.user, options.password, fb::ForcedWrites::Off);
    // Registered right after creation, so a failing load or a raising checkpoint removes it: a
    // local file is deleted as a path, and a server database is dropped with copies of the
    // credentials taken now.
    if (localFile)
        undo.add(fs::path(connectionString));
    else
        undo.addAction([connectionString, user = options.user, password = options.password] {
            fb::dropDatabase(connectionString, user, password);
        });

    Loaded loaded;
    // The checkpoints around the load let a caller stop the run just before and just after its
    // longest step.
    checkpoint();
    loadDatabase(options, connectionString, schema, loaded, err, checkpoint);
    checkpoint();
    enableForcedWrites(connectionString, options.user, options.password);
    return loaded;
}

// A workstation joining a database made before: the module's tables must be
// there, and nothing in the database is changed. Returns the tables of this
// version the database lacks, which the workstation does without.
std::vector<std::string> checkExistingDatabase(const SetupOptions& options, const std::string& connectionString)
{
    fb::Connection connection("Lodmar", definitionFor(options, connectionString));
    connection.connect();
    // Only reads the database. Tables the upgrade adds are optional and every other table of the
    // schema script is required. If any required table is missing, the error names them all, for
    // example "A, B"; otherwise the optional tables still absent are returned for the summary.
    const std::vector<std::string> optional = tablesAddedByUpgrade();
    std::vector<std::string> required;
    for (const std::string& table : tablesOfScript(readSchemaScript()))
        if (std::find(optional.begin(), optional.end(), table) == optional.end())
            required.push_back(table);
    const std::vector<std::string> missing = missingTables(connection, required);
    if (missing.empty())
        return missingTables(connection, optional);
    std::string names;
    for (const auto& table : missing)
        names += (names.empty() ? "" : ", ") + table;
    throw SetupError("the database " + connectionString + " lacks the module's tables " + names
                     + "; name the database that holds them, or make a new one with --create-database");
}

// The database of a workstation made before, brought to what this version
// makes; no file of the folder is written.
void upgradeWorkstationDatabase(const fs::path& folder, const SetupOptions& options, std::ostream& out)
{
    // The connection comes from the workstation's own definition. Each of the three steps reports
    // whether it made something, and the message picks "now keeps" or the other wording from that.
    const fb::ConnectionDefinition definition = existingWorkstationDatabase(folder, options, "upgraded");
    fb::Connection connection("Lodmar", definition);
    connection.connect();
    const std::string schema = readSchemaScript();
    const NoteIndexUpgrade index = upgradeNoteIndex(connection, definition.database);
    const TableUpgrade marks = upgradeVoucherDueTable(connection, schema, definition.database);
    const ChangeLogInstall log = installChangeLog(connection, readDatabaseScript("change_log.sql"));
    out << "The database " << definition.database
        << (index == NoteIndexUpgrade::Made ? " now keeps" : " already kept")
        << " each note on one cashing document,\nit"
        << (marks == TableUpgrade::Made ? " now keeps" : " already kept")
        << " the documents whose voucher must be built again,\nand it"
        << (log == ChangeLogInstall::TableMade ? " now keeps" : " keeps")
        << " the change log NOTEBATCH_LOG, with its triggers and their grants; no data was changed.\n";
}

// The eight names are registered whether or not they existed, so with --force a failed run also
// removes the files it was replacing. The connection definitions get the password only when it
// came from the command line, else an empty one.
void writeFiles(const fs::path& folder, const SetupOptions& options, const std::string& connectionString,
                SetupUndo& undo)
{
    // Registered before writing, so that a file left half-written goes too.
    for (const char* name : {"Power.dat", "Vantrel.ini", "Vantrel.dat", "Bitmap1.bmp", "Bitmap2.bmp", "Bitmap3.bmp",
                             "dbxconnections.ini", "dbxdrivers.ini"})
        undo.add(folder / name);
    writeRightsFile(folder);
    writeWorkstationIdentity(folder);
    writeCheckMarkImages(folder);
    // The definition last: a folder that has it is one whose set-up finished.
    writeConnectionDefinitions(
        folder, {connectionString, options.user, options.passwordInDefinition ? options.password : ""});
}

// The demo account's bank files, in a folder the statement dialog opens in,
// and the window's accounting link ticked: the first document a newcomer
// saves gets its voucher.
void writeDemoStatements(const fs::path& folder, const DemoStatements& statements, SetupUndo& undo)
{
    // Unlike writeFiles, only paths that do not exist yet are registered, so a Bill.ini or
    // statements folder that was already there survives a failed run.
    const fs::path files = folder / kStatementFolderName;
    std::error_code ec;
    for (const fs::path& made : {files, folder / "Bill.ini"})
        if (!fs::exists(made, ec))
            undo.add(made);
    fs::create_directories(files, ec);
    if (ec)
        throw SetupError("cannot create the folder " + files.string() + ": " + ec.message());
    // Both files are named after the demo account: an account id X gives X-camt053.xml and
    // X-big5.csv.
    writeFileContents(files / (statements.accountId + "-camt053.xml"), statements.camt053);
    writeFileContents(files / (statements.accountId + "-big5.csv"), statements.big5Csv);
    // The statement dialog's last folder is set to the new files' folder, and the cashing window's
    // accounting-link box is ticked.
    IniFile windowSettings(fs::path(folder / "Bill.ini").string());
    windowSettings.writeString("Statement", "LastFolder", files.string());
    windowSettings.writeBool("FormNoteBatch", "acc_check", true);
}

void printSummary(std::ostream& out, const fs::path& folder, const SetupOptions& options,
                  const std::string& connectionString, const Loaded& loaded)
{
    // Known names mapped to a description; the statements entry names the demo account when there
    // is one and is left without an account otherwise.
    const std::map<std::string, std::string> roles = {
        {kDatabaseFileName, "the database (embedded engine)"},
        {kEngineRootFolderName, "Firebird root in Classic mode, so the programs here can share the database"},
        {fb::kLockFolderName, "the engine's lock folder for the database beside it, shared by all its users"},
        {"dbxconnections.ini", "connection definition Lodmar: " + connectionString},
        {"dbxdrivers.ini", "driver definition Interbase"},
        {"Power.dat", "operation rights of FormNoteBatch (all granted)"},
        {"Vantrel.ini", std::string("workstation user ") + kWorkstationUserId},
        {"Vantrel.dat", std::string("workstation department ") + kWorkstationDepNo + ", accounting link available"},
        {"Bitmap1.bmp", "check mark: ticked"},
        {"Bitmap2.bmp", "check mark: not ticked"},
        {"Bitmap3.bmp", "check mark: cell background"},
        {"notebatch", "the host program: opens the cashing window"},
        {"NoteBatch.so", "the cashing module"},
        {"NoteBatchToAcc", "voucher builder"},
        {"PrintPick", "print program"},
        {"LedgerSheet.so", "voucher viewer"},
        {"Bill.ini", "window settings: accounting link on, where the statement file dialog opens"},
        {kStatementFolderName, "the bank's files of the demo account "
                                   + (loaded.statements ? loaded.statements->accountId : std::string())
                                   + ", for 依銀行入帳檔勾選… (Ctrl+I)"},
        {"notebatch-check", "the books' consistency check: run it after a crash, a restore or an upgrade"},
    };
    // Lists what the folder actually holds, sorted, so a file not made by this run still appears,
    // only without a description.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    out << "Workstation folder " << folder.string() << " is ready:\n";
    for (const auto& name : names) {
        const auto role = roles.find(name);
        out << "  " << name;
        if (role != roles.end())
            out << std::string(name.size() < 20 ? 20 - name.size() : 2, ' ') << role->second;
        out << "\n";
    }
    // Three cases: a joined database, a new database named by --database, and the embedded file,
    // which needs no line because it is listed above.
    if (!options.createsDatabase())
        out << "The workstation joins the database at " << connectionString << ", which was left as it was.\n";
    else if (!options.database.empty())
        out << "The database lives at " << connectionString << ".\n";
    if (!loaded.demoRows.empty()) {
        out << "Demo data:";
        for (const auto& [table, rows] : loaded.demoRows)
            out << " " << table << " " << rows << ";";
        out << "\n";
    }
    if (options.scale)
        out << "Benchmark data: " << *options.scale << " documents "
            << (options.headersOnly ? std::string("without lines")
                                    : "of " + std::to_string(kBenchLinesPerDocument) + " lines")
            << ", account " << kBenchAccountId << " with " << options.benchNotes
            << " candidate notes for the cashing date " << dateText(benchCashingDate()) << ".\n";

    // Whether the programs were copied is judged by the host program alone.
    const fs::path host = folder / "notebatch";
    if (fs::exists(host)) {
        out << "Start the host program from there: cd " << folder.string() << " && ./notebatch\n";
    } else {
        out << "The host program notebatch is not in this folder: this tool had no programs beside it.\n"
               "Copy notebatch, NoteBatch.so and the sibling programs (NoteBatchToAcc, PrintPick,\n"
               "LedgerSheet.so) into it, then start it from there: cd "
            << folder.string() << " && ./notebatch\n";
    }
}

} // namespace

// A script beside the running program wins; otherwise the source-tree path is returned without
// checking that it exists, and readDatabaseScript reports a missing file.
fs::path findDatabaseScript(const std::string& name)
{
    const fs::path beside = fs::path(HostDir()) / name;
    std::error_code ec;
    if (fs::is_regular_file(beside, ec))
        return beside;
    return fs::path(NB_SOURCE_DATABASE_SCRIPTS) / name;
}

void runSetup(const SetupOptions& options, std::ostream& out, std::ostream& err, const Checkpoint& givenCheckpoint)
{
    // An empty checkpoint is replaced by one that does nothing, so the calls below need no test.
    const Checkpoint checkpoint = givenCheckpoint ? givenCheckpoint : [] {};
    SetupUndo undo;
    // Absolute and normalised, so the paths printed and written do not depend on the current
    // folder.
    const fs::path folder = fs::absolute(options.folder).lexically_normal();
    // Maintenance commands are tried in this order and return at once; none of them makes a folder
    // or uses this run's undo list.
    if (options.upgradeDatabase) {
        upgradeWorkstationDatabase(folder, options, out);
        return;
    }
    if (!options.clerk.empty() || options.listClerks)
        return runClerkCommand(folder, options, out);
    if (!options.backupFile.empty())
        return backupWorkstation(folder, options, out, checkpoint);
    if (!options.restoreFile.empty())
        return restoreWorkstation(folder, options, out, checkpoint);
    const fs::path embeddedFile = folder / kDatabaseFileName;
    // Without --database the embedded file in the folder is used.
    std::string connectionString = options.database.empty() ? embeddedFile.string() : options.database;
    const bool localFile = fb::namesLocalFile(connectionString);
    // The definition is read from wherever the programs start.
    if (localFile)
        connectionString = fs::absolute(connectionString).lexically_normal().string();

    // An absent folder holds nothing to refuse; prepareFolder then creates it.
    if (fs::exists(folder))
        refuseExistingWorkstation(folder, options.force);
    prepareFolder(folder, undo);

    if (localFile) {
        // Classic mode, so that the programs here, and this tool, share the
        // file with any other workstation of this machine that has it open.
        const fs::path engineRoot = folder / kEngineRootFolderName;
        // Registered before it is made, so a half-made engine root goes too.
        undo.add(engineRoot);
        fb::createClassicEngineRoot(engineRoot.string());
        fb::useEngineRootIfPresent(folder.string() + "/");
    }
    Loaded loaded;
    std::vector<std::string> lacking;
    if (options.createsDatabase()) {
        // An old embedded file can only be here with --force, since refuseExistingWorkstation
        // throws otherwise; it is deleted so the new one can be created at the same path.
        if (options.database.empty() && fs::exists(embeddedFile))
            fs::remove(embeddedFile);
        loaded = createDatabase(options, connectionString, localFile, undo, err, checkpoint);
    } else {
        // A joined database is only checked; lacking holds the optional tables it does not have.
        lacking = checkExistingDatabase(options, connectionString);
    }
    checkpoint();
    // The programs too, when this tool has them beside it (a build or the
    // installed package): the host finds everything in its own folder.
    std::error_code ec;
    // Only programs not already in the folder are registered, so copies that were there before
    // this run stay after a failure.
    for (const char* name : kWorkstationPrograms)
        if (!fs::exists(folder / name, ec))
            undo.add(folder / name);
    copyPrograms(fs::path(HostDir()), folder);
    if (loaded.statements)
        writeDemoStatements(folder, *loaded.statements, undo);
    writeFiles(folder, options, connectionString, undo);

    // From here on the workstation is kept: an error while printing the summary no longer removes
    // anything.
    undo.keep();
    printSummary(out, folder, options, connectionString, loaded);
    for (const std::string& table : lacking)
        out << "The database lacks the table " << table << " of this version, which the programs do without;\n"
            << "add it with: notebatch-setup " << folder.string() << " --upgrade-database\n";
}

int runSetupCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const EnvironmentLookup& environment, const Checkpoint& checkpoint)
{
    // When answerInfoRequest answers the arguments itself, its status ends the run and nothing is
    // parsed.
    if (const auto answered = answerInfoRequest(args, "notebatch-setup", usageText(), out))
        return *answered;
    SetupOptions options;
    try {
        options = parseOptions(args, environment);
    } catch (const UsageError& e) {
        err << "notebatch-setup: " << e.what() << "\n\n" << usageText();
        return 2;
    }
    try {
        runSetup(options, out, err, checkpoint);
        return 0;
    } catch (const std::exception& e) {
        err << "notebatch-setup: " << e.what() << "\n";
        return 1;
    }
}

} // namespace nb::setup
