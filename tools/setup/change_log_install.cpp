/*
 * Runs the change-log script, skipping its CREATE TABLE and CREATE INDEX statements when
 * NOTEBATCH_LOG already exists. A rerun therefore keeps the existing log table while every other
 * statement runs again. The result tells the caller which case happened.
 */
#include "setup/change_log_install.h"

#include "data/firebird/connection.h"
#include "data/firebird/script.h"
#include "setup/database_admin.h"

#include <sstream>
#include <string>

namespace nb::setup {

namespace {

bool createsTableOrIndex(const std::string& statement)
{
    // Only the first two words are read; a shorter statement leaves the missing word empty and is
    // not matched.
    std::istringstream words(statementWords(statement));
    std::string create, what;
    words >> create >> what;
    return create == "CREATE" && (what == "TABLE" || what == "INDEX");
}

} // namespace

ChangeLogInstall installChangeLog(fb::Connection& connection, std::string_view script)
{
    const bool kept = fb::hasTable(connection, "NOTEBATCH_LOG");
    std::string toRun;
    for (const std::string& statement : fb::splitScript(script)) {
        if (kept && createsTableOrIndex(statement))
            continue;
        // Rejoined with a terminator that no statement holds.
        toRun += statement + "\n^\n";
    }
    // SET TERM makes ^ the terminator, matching the one appended after each statement.
    fb::runScript(connection, "SET TERM ^ ;\n" + toRun);
    return kept ? ChangeLogInstall::TableKept : ChangeLogInstall::TableMade;
}

} // namespace nb::setup
