#pragma once

#include <string_view>

namespace nb::fb {
class Connection;
}

namespace nb::setup {

enum class ChangeLogInstall { TableMade, TableKept };

// Runs the change log's script `script` (db/change_log.sql) on the
// connected database: the log table and its index where the database lacks
// them, and the triggers, procedures and their grants, which replace those
// an earlier run made. No row of the module's tables is touched.
ChangeLogInstall installChangeLog(fb::Connection& connection, std::string_view script);

} // namespace nb::setup
