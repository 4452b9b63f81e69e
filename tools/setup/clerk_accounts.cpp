/*
 * Manages clerk accounts on the module's database through an administrator connection. It turns a
 * given name into an engine user name, makes and drops Srp users, grants exactly the privileges of
 * a set of operation rights, and reads back which rights each user holds. Each changing call runs
 * its statements through run inside its own TransactionGuard and commits only after all of them
 * have run. clerkUserName has to come before the other calls, because they paste the user name
 * into statements unquoted.
 */
#include "setup/clerk_accounts.h"

#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "notebatch/clerk_rights.h"
#include "notebatch/engine_rights.h"
#include "setup/file_output.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace nb::setup {

namespace {

// Names that are the engine's own, never a clerk's.
bool reservedUser(const std::string& user)
{
    // rfind(prefix, 0) == 0 is a prefix test: it only matches at position 0, so RDB$ADMIN and
    // SEC$X are reserved while MYRDB$ is not.
    return user == "SYSDBA" || user == "PUBLIC" || user.rfind("RDB$", 0) == 0 || user.rfind("SEC$", 0) == 0;
}

// Runs one statement on a fresh query and neither starts nor commits a transaction, so the callers
// wrap it in a TransactionGuard.
void run(fb::Connection& connection, const std::string& statement)
{
    fb::Query query(connection, "ClerkAccount");
    query.addLine(statement);
    query.execSql();
}

} // namespace

std::string clerkUserName(const std::string& name)
{
    std::string user;
    for (const char c : name)
        user += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The name is upper-cased first because the engine keeps unquoted names upper case. So
    // 'clerk_1' becomes CLERK_1 and passes, while '1clerk', 'a-b' or a 32-character name fails.
    const bool plain = !user.empty() && user.size() <= 31 && std::isalpha(static_cast<unsigned char>(user[0]))
                       && std::all_of(user.begin(), user.end(), [](char c) {
                              return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
                          });
    if (!plain)
        throw SetupError("'" + name + "' cannot be a clerk's user name: use up to 31 letters, digits and '_', "
                         "beginning with a letter");
    // Checked after upper-casing, so 'sysdba' or 'rdb$x' is refused as well.
    if (reservedUser(user))
        throw SetupError(user + " is the engine's own user, not a clerk's");
    return user;
}

bool userExists(fb::Connection& admin, const std::string& user)
{
    // The name is bound as a parameter, so it needs no quoting in this lookup.
    fb::Query query(admin, "ClerkUser", "select count(*) from SEC$USERS where SEC$USER_NAME = :NAME");
    query.setParam("NAME", user);
    query.open();
    return query.field(0).asInteger() > 0;
}

void createUser(fb::Connection& admin, const std::string& user, const std::string& password)
{
    // CREATE USER takes the password as a literal only; a quote in it is doubled.
    std::string literal;
    // Example: the password it's becomes it''s between the quotes.
    for (const char c : password)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    fb::TransactionGuard transaction(admin);
    // The user name goes in unquoted; clerkUserName has limited it to letters, digits, '_' and
    // '$', so it cannot end the statement early.
    run(admin, "CREATE USER " + user + " PASSWORD '" + literal + "' USING PLUGIN Srp");
    transaction.commit();
}

void dropUser(fb::Connection& admin, const std::string& user)
{
    fb::TransactionGuard transaction(admin);
    run(admin, "DROP USER " + user + " USING PLUGIN Srp");
    transaction.commit();
}

void grantClerkRights(fb::Connection& admin, const std::string& clerk, const std::vector<std::string>& rights)
{
    // The union of every named right's privileges; being a set, a privilege shared by two rights
    // is granted once.
    std::set<EnginePrivilege> granted;
    for (const std::string& name : rights) {
        const ClerkRight* right = findClerkRight(name);
        // Every name is checked before the transaction opens, so an unknown name changes nothing;
        // the message lists the known right names separated by commas.
        if (!right) {
            std::string known;
            for (const ClerkRight& each : clerkRights())
                known += (known.empty() ? "" : ",") + std::string(each.name);
            throw SetupError("'" + name + "' is no operation right; the rights are " + known);
        }
        granted.insert(right->privileges.begin(), right->privileges.end());
    }
    fb::TransactionGuard transaction(admin);
    // First revokes every module privilege outside the chosen set, then grants the set. Rights
    // given earlier and not named now are taken away, and privileges on objects outside
    // everyClerkPrivilege are left alone.
    for (const EnginePrivilege& privilege : everyClerkPrivilege())
        if (!granted.count(privilege))
            run(admin, "REVOKE " + privilegeClause(privilege) + " FROM USER " + clerk);
    for (const EnginePrivilege& privilege : granted)
        run(admin, "GRANT " + privilegeClause(privilege) + " TO USER " + clerk);
    transaction.commit();
}

void revokeEverything(fb::Connection& admin, const std::string& clerk)
{
    fb::TransactionGuard transaction(admin);
    // ON ALL covers every object, not only the module's tables.
    run(admin, "REVOKE ALL ON ALL FROM USER " + clerk);
    transaction.commit();
}

std::vector<Clerk> listClerks(fb::Connection& admin)
{
    // The objects the module's privileges name; rows about any other object are skipped below.
    std::set<std::string> managed;
    for (const EnginePrivilege& privilege : everyClerkPrivilege())
        managed.insert(privilege.object);
    std::map<std::string, std::set<EnginePrivilege>> held;
    fb::Query query(admin, "Clerks");
    // User type 8: a user, not a trigger, procedure or role.
    query.addLine("select trim(p.RDB$USER), trim(p.RDB$PRIVILEGE), trim(p.RDB$RELATION_NAME)");
    query.addLine(" from RDB$USER_PRIVILEGES p");
    // RDB$FIELD_NAME is null keeps whole-table privileges and drops column privileges; the
    // subquery leaves out whoever owns NOTEBATCH_MASTER.
    query.addLine(" where p.RDB$USER_TYPE = 8 and p.RDB$FIELD_NAME is null");
    query.addLine("   and p.RDB$USER <> (select RDB$OWNER_NAME from RDB$RELATIONS");
    query.addLine("                      where RDB$RELATION_NAME = 'NOTEBATCH_MASTER')");
    for (query.open(); !query.eof(); query.next()) {
        const std::string user = query.field(0).asString();
        const std::string object = query.field(2).asString();
        // Reserved users, objects outside the module and empty privilege codes are skipped. A
        // privilege is keyed by its first letter, as RDB$PRIVILEGE stores it (S for select).
        if (reservedUser(user) || !managed.count(object) || query.field(1).asString().empty())
            continue;
        held[user].insert({query.field(1).asString().front(), object});
    }
    std::vector<Clerk> clerks;
    // Only users holding at least one module privilege reach this loop, and std::map yields them
    // ordered by user name.
    for (const auto& [user, privileges] : held) {
        Clerk clerk{user, {}};
        // A right is listed when it has privileges and rightsNotGranted does not report its column
        // as refused; a right with no privileges is never listed.
        const auto refused = rightsNotGranted(privileges);
        for (const ClerkRight& right : clerkRights())
            if (!right.privileges.empty() && !refused.count(right.column))
                clerk.rights.emplace_back(right.name);
        clerks.push_back(std::move(clerk));
    }
    return clerks;
}

void registerWindowForm(fb::Connection& admin)
{
    fb::Query query(admin, "FormRegistry");
    query.addLine("insert into SYS_FORMDATA (Form_name, Form_caption, master_table)");
    // Selects from the one-row RDB$DATABASE under a not exists guard, so running it again adds no
    // second row.
    query.addLine(" select 'FormNoteBatch', '應收票據批次兌現', 'PROVIDER' from RDB$DATABASE");
    query.addLine(" where not exists(select 1 from SYS_FORMDATA where Form_name = 'FormNoteBatch')");
    query.execSql();
}

} // namespace nb::setup
