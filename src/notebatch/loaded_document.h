#pragma once

#include "data/value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nb {

class DataSet;

// An order-free fingerprint of a set of rows: how many there are and the sum
// of a 64-bit hash of each row's stored values. Two reads of the same rows
// agree; a changed, added or removed row shows.
struct RowsDigest {
    std::size_t count = 0;
    std::uint64_t sum = 0;
    bool operator==(const RowsDigest&) const = default;
};

RowsDigest digestRows(const DataSet& rows);

// The stored (not calculated) values of the dataset's current record, in
// field order; empty when it has no record.
std::vector<Value> storedValues(const DataSet& dataSet);

// A stored document as the window read it: its header row and its lines. A
// save of the document is checked against it, so that it never replaces
// what another workstation stored after the window read it.
struct LoadedDocument {
    std::string documentNo;
    std::vector<Value> header;
    RowsDigest lines;
};

// The header's current record and every row of `lines`, as read.
LoadedDocument rememberLoaded(const DataSet& header, const DataSet& lines);

} // namespace nb
