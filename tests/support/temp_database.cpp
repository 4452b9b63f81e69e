#include "support/temp_database.h"

#include "data/firebird/connection.h"
#include "data/firebird/script.h"
#include "support/test_engine.h"

namespace nb::test {

namespace {

// Runs before the members so that the engine root is chosen before the
// client library is first touched.
std::string preparedDatabasePath(const TempFolder& folder)
{
    useClassicTestEngine();
    return folder.file("notebatch.fdb");
}

} // namespace

std::string schemaScript()
{
    return readTextFile(NB_SCHEMA_SCRIPT);
}

TempDatabase::TempDatabase()
    : databasePath_(preparedDatabasePath(folder_)), definitionFolder_("NOTEBATCH_DBX_DIR", folder_.path())
{
    fb::createDatabase(databasePath_, "SYSDBA", "", fb::ForcedWrites::Off);
    DefinitionFiles(databasePath_).writeTo(folder_.path());
    fb::Connection connection("Lodmar");
    connection.connect();
    fb::runScript(connection, schemaScript());
}

fb::ConnectionDefinition TempDatabase::definition() const
{
    return fb::ConnectionDefinition::loadFrom(folder_.path(), "Lodmar");
}

} // namespace nb::test
