#include "data/firebird/script.h"

#include "data/firebird/database_error.h"
#include "data/firebird/query.h"
#include "data/firebird/lock_folder.h"
#include "data/firebird/sql_text.h"
#include "data/firebird/statement_transaction.h"

#include <cctype>

namespace nb::fb {

namespace {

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

std::vector<std::string> splitScript(std::string_view script)
{
    std::vector<std::string> statements;
    const auto keep = [&](std::string_view piece) {
        if (holdsCode(piece))
            statements.emplace_back(piece);
    };
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < script.size()) {
        if (opensLiteralOrComment(script, i)) {
            i = endOfLiteralOrComment(script, i);
        } else if (script[i] == ';') {
            keep(script.substr(start, i - start));
            start = ++i;
        } else {
            ++i;
        }
    }
    keep(script.substr(start));
    return statements;
}

void runScript(Connection& connection, std::string_view script)
{
    const std::vector<std::string> statements = splitScript(script);
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const std::string context = "Script statement " + std::to_string(i + 1);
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
    useLockFolderFor(connectionString);
    try {
        Status status;
        Owned<Firebird::IXpbBuilder> dpb = newDatabaseParameters(status, user, password);
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&status, isc_dpb_force_write, forcedWrites == ForcedWrites::On ? 1 : 0);

        Ref<Firebird::IProvider> provider(master()->getDispatcher());
        Ref<Firebird::IAttachment> attachment(provider->createDatabase(
            &status, connectionString.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        attachment->detach(&status);
        attachment.release();  // a successful detach gives up the reference
    } catch (const Firebird::FbException& failure) {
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
        attachment->dropDatabase(&status);
        attachment.release();  // a successful drop gives up the reference
    } catch (const Firebird::FbException& failure) {
        raiseEngineError(failure, "Cannot drop database '" + connectionString + "'");
    }
}

bool hasTable(Connection& connection, const std::string& name)
{
    Query query(connection, "Tables");
    query.addLine("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :NAME");
    query.setParam("NAME", name);
    query.open();
    return query.field(0).asInteger() > 0;
}

} // namespace nb::fb
