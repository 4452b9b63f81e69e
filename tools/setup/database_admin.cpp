/*
 * Administrative helpers for the schema step: switching forced writes on through a bare
 * attachment, and reading a schema script to learn which tables it creates and which of them a
 * database still lacks. The script readers share one chain. Each statement of the split script is
 * upper-cased with its comments blanked, its first three words are read, and the third word names
 * the table when the first two are CREATE TABLE.
 */
#include "setup/database_admin.h"

#include "data/firebird/connection.h"
#include "data/firebird/fb_client.h"
#include "data/firebird/lock_folder.h"
#include "data/firebird/query.h"
#include "data/firebird/script.h"
#include "data/firebird/sql_text.h"

#include <cctype>
#include <sstream>

namespace nb::setup {

void enableForcedWrites(const std::string& connectionString, const std::string& user,
                        const std::string& password)
{
    fb::useLockFolderFor(connectionString);
    try {
        fb::Status status;
        fb::Owned<Firebird::IXpbBuilder> dpb = fb::newDatabaseParameters(status, user, password);
        // The force-write flag travels in the attach parameters; attaching with it changes the
        // database's setting, so detaching straight away is enough.
        dpb->insertInt(&status, isc_dpb_force_write, 1);

        fb::Ref<Firebird::IProvider> provider(fb::master()->getDispatcher());
        fb::Ref<Firebird::IAttachment> attachment(provider->attachDatabase(
            &status, connectionString.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        attachment->detach(&status);
        attachment.release(); // a successful detach gives up the reference
    } catch (const Firebird::FbException& failure) {
        // Engine failures become this program's error, with the connection string named.
        fb::raiseEngineError(failure, "Cannot switch on forced writes for '" + connectionString + "'");
    }
}

std::string statementWords(const std::string& statement)
{
    std::string upper;
    for (std::size_t i = 0; i < statement.size();) {
        if (fb::opensComment(statement, i)) {
            i = fb::endOfLiteralOrComment(statement, i);
            upper += ' ';
            continue;
        }
        // Everything outside comments, string literals included, is upper-cased one character at a
        // time.
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(statement[i++])));
    }
    return upper;
}

namespace {

// The table a statement creates, upper case; empty for any other statement.
std::string createdTable(const std::string& statement)
{
    std::istringstream words(statementWords(statement));
    std::string create, table, name;
    // Only the first three whitespace-separated words matter; a statement with fewer words leaves
    // the rest empty and fails the test.
    words >> create >> table >> name;
    if (create != "CREATE" || table != "TABLE")
        return {};
    // Cuts off a column list glued to the name: CREATE TABLE CHKRCV(ID ... gives CHKRCV.
    return name.substr(0, name.find('('));
}

} // namespace

std::vector<std::string> tablesOfScript(std::string_view script)
{
    std::vector<std::string> tables;
    for (const std::string& statement : fb::splitScript(script))
        if (std::string name = createdTable(statement); !name.empty())
            tables.push_back(std::move(name));
    return tables;
}

std::string tableStatement(std::string_view script, const std::string& table)
{
    // Returns the first statement that creates the table; the comparison is exact, so the table
    // must be given upper case.
    for (const std::string& statement : fb::splitScript(script))
        if (createdTable(statement) == table)
            return statement;
    return {};
}

std::vector<std::string> missingTables(fb::Connection& connection, const std::vector<std::string>& tables)
{
    std::vector<std::string> missing;
    // Each table gets its own lookup, and the result keeps the order of `tables`.
    for (const std::string& table : tables)
        if (!fb::hasTable(connection, table))
            missing.push_back(table);
    return missing;
}

} // namespace nb::setup
