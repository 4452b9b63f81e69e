#pragma once

#include "data/dataset/field.h"

#include <vector>

namespace nb {

// Field layouts of the module's client datasets, in column order.
std::vector<FieldDef> headerFields();         // NOTEBATCH_MASTER
std::vector<FieldDef> lineFields();           // NOTEBATCH_SUB, with the calculated RECID
std::vector<FieldDef> bankAccountFields();    // BANK_ACCOUNT
std::vector<FieldDef> departmentFields();     // ACC_DEPART

} // namespace nb
