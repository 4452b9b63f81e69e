/*
 * Builds a throwaway Firebird database for one test: the engine is prepared first, then the
 * database is created, the definition files are written into the temporary folder, and the schema
 * and change-log scripts run over a connection named "Lodmar". Members are initialised in
 * declaration order, so folder_ exists before its path is taken and folderPath_ is set before
 * databasePath_ uses it.
 */
#include "support/temp_database.h"

#include "data/firebird/connection.h"
#include "data/firebird/script.h"
#include "support/test_engine.h"

namespace nb::test {

namespace {

// Runs before the other members so that the engine root is chosen before
// the client library is first touched.
std::string preparedFolderPath(const TempDir& folder)
{
    useClassicTestEngine();
    return folder.path().string() + "/";
}

} // namespace

std::string schemaScript()
{
    return readTextFile(NB_SCHEMA_SCRIPT);
}

TempDatabase::TempDatabase(const std::string& databaseFolder)
    : folderPath_(preparedFolderPath(folder_))
    , databasePath_(testDatabaseLocation((databaseFolder.empty() ? folderPath_ : databaseFolder + "/") + "notebatch.fdb",
                                         folder_.path().filename().string()))
    , definitionFolder_("NOTEBATCH_DBX_DIR", folderPath_)
{
    fb::createDatabase(databasePath_, testDatabaseUser(), testServer() ? testDatabasePassword() : "",
                       fb::ForcedWrites::Off);
    // Registered only once the create has succeeded, so a failed create leaves nothing to drop.
    dropped_.emplace(databasePath_);
    definitionFiles().writeTo(folderPath_);
    fb::Connection connection("Lodmar");
    connection.connect();
    fb::runScript(connection, schemaScript());
    fb::runScript(connection, readTextFile(NB_CHANGE_LOG_SCRIPT));
}

DefinitionFiles TempDatabase::definitionFiles() const
{
    return DefinitionFiles(databasePath_).set("User_Name", testDatabaseUser()).set("Password", testDatabasePassword());
}

fb::ConnectionDefinition TempDatabase::definition() const
{
    return fb::ConnectionDefinition::loadFrom(folderPath_, "Lodmar");
}

} // namespace nb::test
