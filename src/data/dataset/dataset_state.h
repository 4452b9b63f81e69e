#pragma once

namespace nb {

// The rules compare states by number (browse 1, edit 2, insert 3), so the
// values are fixed.
enum class DataSetState {
    Inactive = 0,
    Browse = 1,
    Edit = 2,
    Insert = 3,
    CalcFields = 4, // only while onCalcFields runs for one record
};

} // namespace nb
