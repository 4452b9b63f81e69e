#pragma once

#include "data/value.h"

#include <string>
#include <vector>

namespace nb::setup {

// Rows for one table, values in the order of the column list.
struct TableRows {
    std::string table;
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
};

} // namespace nb::setup
