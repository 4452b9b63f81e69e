#pragma once

#include "data/firebird/connection_definition.h"
#include "platform/temp_dir.h"
#include "support/definition_files.h"
#include "support/scoped_environment.h"
#include "support/test_server.h"
#include "support/text_files.h"

#include <optional>
#include <string>

namespace nb::test {

// A fresh database made from db/schema.sql, with the definition files
// ("Lodmar") written in a temporary folder and NOTEBATCH_DBX_DIR pointing
// there until the object goes with its folder. The database is an embedded
// file in that folder, or one on the test server (see test_server.h) that
// is dropped when the object goes. An embedded file may be put in another
// folder, `databaseFolder`, instead.
class TempDatabase {
public:
    explicit TempDatabase(const std::string& databaseFolder = {});
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // With a trailing '/'.
    const std::string& folder() const { return folderPath_; }
    // The connection string: a file path, or "host:/path" on the test server.
    const std::string& databasePath() const { return databasePath_; }
    // The definition files as written; change and write them again with
    // writeDefinition().
    DefinitionFiles definitionFiles() const;
    void writeDefinition(const DefinitionFiles& files) const { files.writeTo(folderPath_); }
    // The definition read back from the files.
    fb::ConnectionDefinition definition() const;

private:
    TempDir folder_;
    std::string folderPath_;
    std::string databasePath_;
    ScopedEnvironment definitionFolder_;
    std::optional<DroppedOnServer> dropped_;
};

// The schema script of the module's tables.
std::string schemaScript();

} // namespace nb::test
