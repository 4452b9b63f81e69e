/*
 * Runs SQL scripts and database-level operations. splitScript cuts a script into statements at a
 * terminator found outside literals and comments, following SET TERM as isql does. runScript then
 * executes each statement in its own committed transaction. createDatabase and dropDatabase set up
 * the lock folder before the engine opens the file. hasTable and hasProcedure count matching rows
 * of a system table through a Query.
 */
#include "data/firebird/script.h"

#include "data/firebird/database_error.h"
#include "data/firebird/query.h"
#include "data/firebird/lock_folder.h"
#include "data/firebird/sql_text.h"
#include "data/firebird/statement_transaction.h"

#include <cctype>

namespace nb::fb {

namespace {

// Returns true at the first character outside a comment that is not white space, so a piece of
// only comments and blanks, such as the text after a final terminator, yields no statement.
bool holdsCode(std::string_view piece)
{
    std::size_t i = 0;
    while (i < piece.size()) {
        if (opensComment(piece, i)) {
            i = endOfLiteralOrComment(piece, i);
        } else if (std::isspace(static_cast<unsigned char>(piece[i]))) {
            ++i;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// The terminator a "SET TERM x ;" piece sets, as isql takes it; empty for
// any other piece.
std::string terminatorSetBy(std::string_view piece)
{
    // The upper-cased copy serves only the keyword test; the terminator is taken from the original
    // piece.
    std::string words;
    for (char c : piece)
        words += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto first = words.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || words.compare(first, 8, "SET TERM") != 0)
        return {};
    std::string_view rest = piece.substr(first + 8);
    const auto begin = rest.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    const auto end = rest.find_first_of(" \t\r\n", begin);
    // Only the first word after SET TERM counts: "SET TERM ^ " gives "^".
    return std::string(rest.substr(begin, end == std::string_view::npos ? end : end - begin));
}

} // namespace

std::vector<std::string> splitScript(std::string_view script)
{
    std::vector<std::string> statements;
    // Bodies of triggers and procedures hold ';': as in isql, "SET TERM"
    // names another terminator around them.
    std::string terminator = ";";
    const auto keep = [&](std::string_view piece) {
        if (std::string next = terminatorSetBy(piece); !next.empty())
            terminator = std::move(next);
        else if (holdsCode(piece))
            statements.emplace_back(piece);
    };
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < script.size()) {
        if (opensLiteralOrComment(script, i)) {
            i = endOfLiteralOrComment(script, i);
        } else if (script.compare(i, terminator.size(), terminator) == 0) {
            const std::size_t end = i;
            // Past this terminator, before the piece may name another.
            i += terminator.size();
            keep(script.substr(start, end - start));
            start = i;
        } else {
            ++i;
        }
    }
    // The text after the last terminator is kept too, so a final statement needs no terminator.
    keep(script.substr(start));
    return statements;
}

void runScript(Connection& connection, std::string_view script)
{
    const std::vector<std::string> statements = splitScript(script);
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const std::string context = "Script statement " + std::to_string(i + 1);
        // Each statement commits before the next runs; a failure stops the script and leaves the
        // earlier statements committed.
        StatementTransaction transaction(connection);
        callEngine(context, [&] {
            Status status;
            connection.attachment()->execute(&status, transaction.get(), 0, statements[i].c_str(),
                                             connection.dialect(), nullptr, nullptr, nullptr, nullptr);
        });
        transaction.complete(context);
    }
}

void createDatabase(const std::string& connectionString, const std::string& user,
                    const std::string& password, ForcedWrites forcedWrites)
{
    // This must come before the engine first opens a file, since the engine reads FIREBIRD_LOCK
    // only once per process.
    useLockFolderFor(connectionString);
    try {
        Status status;
        Owned<Firebird::IXpbBuilder> dpb = newDatabaseParameters(status, user, password);
        // New databases use UTF8 both for the connection and as their default character set, with
        // SQL dialect 3.
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&status, isc_dpb_force_write, forcedWrites == ForcedWrites::On ? 1 : 0);

        Ref<Firebird::IProvider> provider(master()->getDispatcher());
        Ref<Firebird::IAttachment> attachment(provider->createDatabase(
            &status, connectionString.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        // The attachment is needed only to create the file, so it is detached at once.
        attachment->detach(&status);
        attachment.release();  // a successful detach gives up the reference
    } catch (const Firebird::FbException& failure) {
        // Engine failures become DatabaseErrors naming the connection string.
        raiseEngineError(failure, "Cannot create database '" + connectionString + "'");
    }
}

void dropDatabase(const std::string& connectionString, const std::string& user, const std::string& password)
{
    useLockFolderFor(connectionString);
    try {
        Status status;
        Owned<Firebird::IXpbBuilder> dpb = newDatabaseParameters(status, user, password);

        Ref<Firebird::IProvider> provider(master()->getDispatcher());
        Ref<Firebird::IAttachment> attachment(provider->attachDatabase(
            &status, connectionString.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        // Dropping needs an attachment to the database first.
        attachment->dropDatabase(&status);
        attachment.release();  // a successful drop gives up the reference
    } catch (const Firebird::FbException& failure) {
        raiseEngineError(failure, "Cannot drop database '" + connectionString + "'");
    }
}

namespace {

bool hasObject(Connection& connection, const char* systemTable, const char* nameColumn, const std::string& name)
{
    Query query(connection, "Objects");
    // The name is passed as a parameter rather than spliced into the text, and is compared with
    // '=' exactly as given.
    query.addLine(std::string("select count(*) from ") + systemTable + " where " + nameColumn + " = :NAME");
    query.setParam("NAME", name);
    query.open();
    // count(*) returns one row, so field 0 of the opened query is read directly.
    return query.field(0).asInteger() > 0;
}

} // namespace

bool hasTable(Connection& connection, const std::string& name)
{
    return hasObject(connection, "RDB$RELATIONS", "RDB$RELATION_NAME", name);
}

bool hasProcedure(Connection& connection, const std::string& name)
{
    return hasObject(connection, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME", name);
}

} // namespace nb::fb
