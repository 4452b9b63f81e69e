#pragma once

#include "data/dataset/dataset.h"

#include <string>
#include <string_view>

namespace nb {

// The rights file of the data-entry windows: one row per form, a whole
// number per operation. A right is granted only when it is exactly 1.
class OperationRights {
public:
    OperationRights();

    // Reads the rights file into CDS_Power and opens it; errors name the file.
    void load(const std::string& path);

    // Whether the rights file was read; the failure to read it is reported
    // once, by load.
    bool loaded() const { return CDS_Power.active(); }

    // The named column of the first row, in file order, whose Form_name is
    // formName (whole value, case significant); 0 when there is no such row
    // or the file could not be read. A value that is not a whole number
    // raises DataError naming the file.
    int CheckRight(std::string_view formName, std::string_view column) const;

    DataSet CDS_Power;

private:
    std::string path_;
};

} // namespace nb
