#pragma once
// The sets of listed notes whose amounts add up to one credit: the bank
// credits the cheques of a deposit slip, or of one day, as one sum.

#include "data/money.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace nb::statement {

// A note the search may put in a set: its index among the listed notes, the
// amount compared and its due day.
struct LumpCandidate {
    std::size_t note = 0;
    Cents amount = 0;
    std::chrono::sys_days due;
};

// At most this many notes are tried for one credit, those due nearest its
// value date: every subset of them is weighed, two halves of at most 2^15
// sums each.
inline constexpr std::size_t kMaxLumpCandidates = 30;

struct LumpSets {
    // The one set found, in the candidates' order; empty when none or several.
    std::vector<std::size_t> notes;
    // How many sets add up: 0, 1 or 2 (two or more).
    int found = 0;
    // Candidates were left out, so a set among them may be missed.
    bool stopped = false;
};

// The sets of two or more candidates whose amounts add up to `amount` to
// the cent. The common case first: the notes due on one day that add up; if
// no day does, every subset of the `kMaxLumpCandidates` candidates due
// nearest `value`. `candidates` are of one currency, each amount above zero
// and at most `amount`, which is at most that of a 15-digit whole number.
LumpSets findLumpSets(std::vector<LumpCandidate> candidates, Cents amount, std::chrono::sys_days value);

} // namespace nb::statement
