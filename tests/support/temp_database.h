#pragma once

#include "data/firebird/connection_definition.h"
#include "support/definition_files.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

#include <string>

namespace nb::test {

// A fresh embedded database made from db/schema.sql in a temporary folder,
// with the definition files ("Lodmar") written beside it and
// NOTEBATCH_DBX_DIR pointing there until the object goes with its folder.
class TempDatabase {
public:
    TempDatabase();

    const std::string& folder() const { return folder_.path(); }
    const std::string& databasePath() const { return databasePath_; }
    // The definition files as written; change and write them again with
    // writeDefinition().
    DefinitionFiles definitionFiles() const { return DefinitionFiles(databasePath_); }
    void writeDefinition(const DefinitionFiles& files) const { files.writeTo(folder_.path()); }
    // The definition read back from the files.
    fb::ConnectionDefinition definition() const;

private:
    TempFolder folder_;
    std::string databasePath_;
    ScopedEnvironment definitionFolder_;
};

// The schema script of the module's tables.
std::string schemaScript();

} // namespace nb::test
