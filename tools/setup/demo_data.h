#pragma once

#include "setup/calendar_text.h"
#include "setup/table_rows.h"

#include <vector>

namespace nb::setup {

// The workstation's user and department; the demo data knows both.
inline constexpr const char* kWorkstationUserId = "A001";
inline constexpr const char* kWorkstationDepNo = "A200";

// Departments, bank accounts, notes receivable around the given day, and a
// few saved cashing documents with their counter rows, in an order that
// inserts cleanly. The same day gives the same data.
std::vector<TableRows> makeDemoData(Day today);

} // namespace nb::setup
