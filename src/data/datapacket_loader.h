#pragma once

#include <string>

namespace nb {

class DataSet;

// Loads a data packet file into a dataset held in memory and opens it on its
// first row, as a client dataset loads its file. The dataset takes the file's
// fields when it has none of its own; otherwise values meet fields by name.
// Raises DataPacketError naming the file.
void loadDataPacketInto(DataSet& dataSet, const std::string& path);

} // namespace nb
