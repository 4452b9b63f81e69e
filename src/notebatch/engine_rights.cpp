/*
 * Works out which suite rights the database engine withholds from the connected user.
 * readEngineGrants first asks whether the user is SYSDBA, holds the RDB$ADMIN role or owns
 * NOTEBATCH_MASTER, and stops there with everything granted. Otherwise it gathers the whole-object
 * privileges of the user, its role and PUBLIC. rightsTheEngineRefuses hands those privileges to
 * rightsNotGranted, and privilegeClause spells one of them for GRANT or REVOKE.
 */
#include "notebatch/engine_rights.h"

#include "data/firebird/query.h"

#include <map>

namespace nb {

EngineGrants readEngineGrants(fb::Connection& connection)
{
    EngineGrants grants;
    fb::Query who(connection, "SQL_EngineUser");
    who.addLine("select iif(current_user = 'SYSDBA' or current_role = 'RDB$ADMIN'");
    who.addLine("   or exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'NOTEBATCH_MASTER'");
    who.addLine("             and trim(RDB$OWNER_NAME) = current_user), 1, 0)");
    who.addLine(" from RDB$DATABASE");
    who.open();
    grants.everything = who.field(0).asInteger() == 1;
    who.close();
    if (grants.everything)
        return grants;

    fb::Query privileges(connection, "SQL_EnginePrivileges");
    privileges.addLine("select trim(RDB$PRIVILEGE), trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES");
    // A null field name keeps only grants on a whole table or procedure; column grants are left
    // out.
    privileges.addLine(" where RDB$FIELD_NAME is null");
    privileges.addLine("   and (RDB$USER = current_user or RDB$USER = current_role or RDB$USER = 'PUBLIC')");
    for (privileges.open(); !privileges.eof(); privileges.next()) {
        const std::string privilege = privileges.field(0).asString();
        // Only the first letter is kept, for example 'S' for a select grant, which privilegeClause
        // later maps back to a word.
        if (!privilege.empty())
            grants.held.insert({privilege.front(), privileges.field(1).asString()});
    }
    return grants;
}

std::string privilegeClause(const EnginePrivilege& privilege)
{
    static const std::map<char, std::string> words = {
        {'S', "SELECT"}, {'I', "INSERT"}, {'U', "UPDATE"}, {'D', "DELETE"}, {'X', "EXECUTE"}};
    // at() raises std::out_of_range for any letter outside these five.
    return words.at(privilege.privilege) + " ON " + (privilege.privilege == 'X' ? "PROCEDURE " : "")
           + privilege.object;
}

std::set<std::string, std::less<>> rightsTheEngineRefuses(fb::Connection& connection)
{
    const EngineGrants grants = readEngineGrants(connection);
    if (grants.everything)
        return {};
    return rightsNotGranted(grants.held);
}

} // namespace nb
