#pragma once

#include "check/books_snapshot.h"
#include "check/document_book.h"
#include "check/findings.h"

#include <vector>

namespace nb::check {

// Reports each date whose counter (TEMP_NOTEBATCHID) would hand out a
// number the books already hold: its next sequence at or below the highest
// stored for that date, or no counter row at all where documents of the date
// are stored (the next new document of the date then gets "0001").
void checkCounters(const std::vector<CounterRow>& counters, const DocumentBook& documents, CheckReport& report);

} // namespace nb::check
