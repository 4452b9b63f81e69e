#pragma once

#include "setup/calendar_text.h"

#include <cstdint>
#include <functional>
#include <iosfwd>

namespace nb::fb {
class Connection;
}

namespace nb::setup {

inline constexpr const char* kBenchAccountId = "BENCH";
// The account the benchmark documents cashed their notes from, apart from
// BENCH so that its candidates stay the ones the benchmarks ask for.
inline constexpr const char* kBenchDocumentAccountId = "BENCHDOCS";
inline constexpr std::int64_t kBenchLinesPerDocument = 10;
// Every tenth benchmark document has its voucher.
inline constexpr std::int64_t kBenchDocumentsPerVoucher = 10;

// The cashing date the benchmarks work on: every BENCH candidate is due
// before it, and every benchmark document is dated before it.
Day benchCashingDate();

struct BenchPlan {
    std::int64_t documents = 0;
    std::int64_t candidateNotes = 10000;
    // Called every few thousand rows; raises to stop.
    std::function<void()> checkpoint;
    // Without: the documents have no lines, and totals of none.
    bool lines = true;
};

// Benchmark documents of ten ticked lines each, numbered per date over a
// span of dates, with their counter rows, the notes they cash and, for every
// tenth, its voucher as the voucher builder writes it: books that agree; or,
// without lines, the documents and their counter rows alone. The account
// BENCH with its candidate notes plus a few notes the candidate query must
// leave out (due after the cashing date, or of another note type).
// Deterministic.
// Prints rows and seconds per table to the timing stream.
void writeBenchData(fb::Connection& connection, const BenchPlan& plan, std::ostream& timing);

} // namespace nb::setup
