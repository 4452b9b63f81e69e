/*
 * Carries out the clerk commands against the database of an existing workstation: listing clerks,
 * removing one, or making or updating one with a set of rights. One administrator connection is
 * opened and handed to the account functions. Listing needs nothing more, while removing and
 * granting require the NOTEBATCH_LOG table first. Users are made or dropped only when the database
 * is reached through a server, since an embedded database has grants but no users.
 */
#include "setup/clerk_command.h"

#include "data/firebird/connection.h"
#include "data/firebird/lock_folder.h"
#include "data/firebird/script.h"
#include "setup/clerk_accounts.h"
#include "setup/file_output.h"
#include "setup/password_prompt.h"
#include "setup/workstation_database.h"

#include <ostream>

namespace nb::setup {

namespace {

std::string joinedNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    // An empty list prints as (none), so a clerk without rights still gets a visible column.
    return text.empty() ? "(none)" : text;
}

void printClerks(fb::Connection& admin, const std::string& database, std::ostream& out)
{
    const std::vector<Clerk> clerks = listClerks(admin);
    if (clerks.empty()) {
        out << "The database " << database << " has no clerks.\n";
        return;
    }
    out << "Clerks of " << database << " and the rights the engine grants them:\n";
    for (const Clerk& clerk : clerks)
        out << "  " << clerk.user << std::string(clerk.user.size() < 20 ? 20 - clerk.user.size() : 2, ' ')
            << joinedNames(clerk.rights) << "\n";
    out << "print and agree write nothing: the workstation's Power.dat alone decides them.\n";
}

} // namespace

void runClerkCommand(const std::filesystem::path& folder, const SetupOptions& options, std::ostream& out)
{
    const fb::ConnectionDefinition definition = existingWorkstationDatabase(folder, options, "given clerks");
    fb::Connection admin("Lodmar", definition);
    admin.connect();
    // Listing returns before the log check and before clerkUserName, so it works on a database not
    // yet upgraded and needs no clerk name.
    if (options.listClerks)
        return printClerks(admin, definition.database, out);
    if (!fb::hasTable(admin, "NOTEBATCH_LOG"))
        throw SetupError("the database " + definition.database + " has no change log yet; run notebatch-setup "
                         + folder.string() + " --upgrade-database first");
    // On an embedded database the engine takes the user name a program
    // gives: there are grants, but no users to make or drop.
    const bool server = !fb::namesLocalFile(definition.database);
    // Validated before any change, so a bad name stops the run with nothing written.
    const std::string clerk = clerkUserName(options.clerk);

    if (options.removeClerk) {
        revokeEverything(admin, clerk);
        // On an embedded database nothing is dropped, and the message leaves the drop out.
        const bool drop = server && userExists(admin, clerk);
        if (drop)
            dropUser(admin, clerk);
        out << "The clerk " << clerk << " holds no rights on " << definition.database
            << (drop ? " any more, and the user is dropped.\n" : " any more.\n");
        return;
    }
    bool made = false;
    if (server && !userExists(admin, clerk)) {
        // A password from the options is used as given; only when none is given is the
        // administrator asked for one.
        const std::string password =
            options.newClerkPassword.empty() ? askNewPassword(clerk) : options.newClerkPassword;
        createUser(admin, clerk, password);
        made = true;
    }
    // Granted whether or not the user was just made, so rerunning with another list replaces the
    // clerk's module rights.
    grantClerkRights(admin, clerk, *options.clerkRights);
    // Runs on every grant; its not-exists guard makes repeats harmless.
    registerWindowForm(admin);
    out << (made ? "Made the user " + clerk + ", who" : "The clerk " + clerk) << " now has the rights "
        << joinedNames(*options.clerkRights) << " on " << definition.database << ".\n"
        << "Make the clerk's workstation with: notebatch-setup DIR --database " << definition.database
        << " --user " << clerk << "\n"
        << "and give the clerk's password there in ISC_PASSWORD, never the administrator's.\n";
    if (!server)
        out << "On an embedded database anyone who can write the file can do anything: the engine keeps these\n"
               "rights only from programs that name the clerk, and checks no password.\n";
}

} // namespace nb::setup
