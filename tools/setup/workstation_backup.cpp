#include "setup/workstation_backup.h"

#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/lock_folder.h"
#include "data/firebird/script.h"
#include "setup/file_output.h"
#include "setup/firebird_tool.h"
#include "setup/setup_undo.h"
#include "setup/workstation_database.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace nb::setup {

namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// A Firebird tool run as the workstation's user: the name on the command
// line, the password only in the tool's environment, out of sight of ps.
ToolRun runAsWorkstation(const std::string& tool, std::vector<std::string> args,
                         const fb::ConnectionDefinition& database, const Checkpoint& checkpoint)
{
    if (!database.userName.empty())
        args.insert(args.begin(), {"-user", database.userName});
    std::vector<std::pair<std::string, std::string>> environment;
    if (!database.password.empty())
        environment.emplace_back("ISC_PASSWORD", database.password);
    return runFirebirdTool(tool, args, environment, checkpoint);
}

void requireSuccess(const ToolRun& run, const std::string& what)
{
    if (run.status != 0)
        throw SetupError(what + ":\n" + trimmed(run.output));
}

bool databaseAnswers(const fb::ConnectionDefinition& database)
{
    try {
        fb::Connection connection("Lodmar", database);
        connection.connect();
        return true;
    } catch (const fb::DatabaseError&) {
        return false;
    }
}

// A restored database must validate without a word from gfix.
void validate(const std::string& database, const fb::ConnectionDefinition& credentials, const Checkpoint& checkpoint)
{
    const ToolRun run = runAsWorkstation("gfix", {"-v", "-full", database}, credentials, checkpoint);
    if (run.status != 0 || !trimmed(run.output).empty())
        throw SetupError("the restored database does not validate (gfix -v -full):\n" + trimmed(run.output));
    // Whether the books themselves agree is notebatch-check's to say, not the
    // restore's: a backup brings back the books as they were, findings and all.
}

// The restored file takes over the owner, group and permissions of the one
// it replaces, so that every user of the workstation keeps access.
void takeOverOwnership(const fs::path& restored, const fs::path& replaced)
{
    struct stat old {};
    if (::stat(replaced.c_str(), &old) != 0)
        return;
    if (::chown(restored.c_str(), ::geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1), old.st_gid) != 0
        && errno != EPERM)
        throw SetupError("cannot give " + restored.string() + " the group of " + replaced.string() + ": "
                         + std::strerror(errno));
    ::chmod(restored.c_str(), old.st_mode & 07777);
}

// A local database file replaced by another: first shut down, which the
// engine refuses while anyone has it open, so that nobody can be writing to
// the file that goes. The new file is online.
void replaceLocalDatabase(const std::string& restored, const fb::ConnectionDefinition& database,
                          const Checkpoint& checkpoint)
{
    requireSuccess(runAsWorkstation("gfix", {"-shut", "full", "-attach", "0", database.database}, database, checkpoint),
                   "the database " + database.database
                       + " is in use: close every cashing window and sibling program on it, then run again; "
                         "nothing was changed");
    takeOverOwnership(restored, database.database);
    std::error_code ec;
    fs::rename(restored, database.database, ec);
    if (ec) {
        runAsWorkstation("gfix", {"-online", "normal", database.database}, database, {});
        throw SetupError("cannot put the restored database in place of " + database.database + ": " + ec.message());
    }
}

} // namespace

void backupWorkstation(const fs::path& folder, const SetupOptions& options, std::ostream& out,
                       const Checkpoint& checkpoint)
{
    const fb::ConnectionDefinition database = existingWorkstationDatabase(folder, options, "backed up");
    const fs::path file = fs::absolute(options.backupFile).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(file, ec))
        throw SetupError(file.string() + " is a folder; name the backup file");

    // Written under a name of its own beside FILE, readable by its owner
    // only from the start, and given FILE's name once whole.
    std::string pending = file.string() + ".XXXXXX";
    const int descriptor = ::mkstemp(pending.data());
    if (descriptor < 0)
        throw SetupError("cannot write the backup beside " + file.string() + ": " + std::strerror(errno));
    ::close(descriptor);
    SetupUndo undo;
    undo.add(fs::path(pending));
    requireSuccess(runAsWorkstation("gbak", {"-b", database.database, pending}, database, checkpoint),
                   "gbak could not back up the database " + database.database);
    fs::rename(pending, file, ec);
    if (ec)
        throw SetupError("cannot name the backup " + file.string() + ": " + ec.message());
    undo.keep();
    out << "The database " << database.database << " of the workstation " << folder.string() << " is backed up in "
        << file.string() << " (" << fs::file_size(file) << " bytes).\n"
        << "Restore it with: notebatch-setup " << folder.string() << " --restore " << file.string()
        << " --replace\n";
}

void restoreWorkstation(const fs::path& folder, const SetupOptions& options, std::ostream& out,
                        const Checkpoint& checkpoint)
{
    const fb::ConnectionDefinition database = existingWorkstationDatabase(folder, options, "restored");
    const fs::path file = fs::absolute(options.restoreFile).lexically_normal();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw SetupError(file.string() + " is no backup file: it is missing or not a regular file");
    const bool local = fb::namesLocalFile(database.database);
    const bool exists = local ? fs::exists(database.database, ec) : databaseAnswers(database);
    if (exists && !options.replace)
        throw SetupError("the database " + database.database
                         + " exists: a restore replaces it only with --replace; nothing was changed");

    // Restored and validated beside the database first, so that a backup
    // that does not restore leaves the database as it was. The scratch copy
    // goes whatever happens.
    const std::string restored = database.database + ".restoring";
    SetupUndo scratch;
    if (local)
        scratch.add(fs::path(restored));
    else
        scratch.addAction([restored, database] { fb::dropDatabase(restored, database.userName, database.password); });
    requireSuccess(runAsWorkstation("gbak", {"-rep", file.string(), restored}, database, checkpoint),
                   "gbak could not restore " + file.string() + "; the database was left as it was");
    validate(restored, database, checkpoint);
    checkpoint();

    if (local) {
        if (exists)
            replaceLocalDatabase(restored, database, checkpoint);
        else
            fs::rename(restored, database.database);
    } else {
        // A server's files cannot be renamed from here: the proven backup is
        // restored again in place. The engine refuses to drop a database
        // someone has open, which keeps -rep from replacing one in use.
        requireSuccess(runAsWorkstation("gbak", {exists ? "-rep" : "-c", file.string(), database.database}, database,
                                        checkpoint),
                       "gbak could not restore " + file.string() + " in place of " + database.database
                           + " (a database in use is not replaced: close every cashing window and sibling "
                             "program on it, then run again)");
    }
    out << "The database " << database.database << " of the workstation " << folder.string()
        << " is restored from " << file.string() << (exists ? ", replacing the one that was there" : "")
        << "; it passed gfix -v -full.\n"
        << "Check its books with: notebatch-check " << folder.string() << "\n";
}

} // namespace nb::setup
