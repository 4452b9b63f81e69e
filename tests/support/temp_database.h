#pragma once

#include "data/firebird/connection_definition.h"
#include "platform/temp_dir.h"
#include "support/definition_files.h"
#include "support/scoped_environment.h"
#include "support/text_files.h"

#include <string>

namespace nb::test {

// A fresh embedded database made from db/schema.sql in a temporary folder,
// with the definition files ("Lodmar") written beside it and
// NOTEBATCH_DBX_DIR pointing there until the object goes with its folder.
class TempDatabase {
public:
    TempDatabase();

    // With a trailing '/'.
    const std::string& folder() const { return folderPath_; }
    const std::string& databasePath() const { return databasePath_; }
    // The definition files as written; change and write them again with
    // writeDefinition().
    DefinitionFiles definitionFiles() const { return DefinitionFiles(databasePath_); }
    void writeDefinition(const DefinitionFiles& files) const { files.writeTo(folderPath_); }
    // The definition read back from the files.
    fb::ConnectionDefinition definition() const;

private:
    TempDir folder_;
    std::string folderPath_;
    std::string databasePath_;
    ScopedEnvironment definitionFolder_;
};

// The schema script of the module's tables.
std::string schemaScript();

} // namespace nb::test
