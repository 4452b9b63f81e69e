#pragma once

#include "data/firebird/database_error.h"

#include <chrono>
#include <thread>

namespace nb::fb {

// When work that met another workstation's write is run again. Under read
// committed with waiting, a statement that waited for another transaction's
// write of the same row is answered with an update conflict once that one
// has committed; asking again then sees what it stored.
struct ConflictRetry {
    int attempts = 50;
    // A row the other transaction inserted first (a counter row, a voucher
    // number) is met as a unique-key violation: lost the same race.
    bool uniqueViolationToo = false;
    // The wait before attempt n is n times this.
    std::chrono::milliseconds pause{0};
};

// Runs `work` until it returns, or raises the first error that is no
// conflict, or the last conflict once the attempts are spent.
template <typename Work>
auto retryingConflicts(const ConflictRetry& retry, Work work)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DatabaseError& e) {
            const bool conflict = e.isUpdateConflict() || (retry.uniqueViolationToo && e.isUniqueViolation());
            if (!conflict || attempt >= retry.attempts)
                throw;
        }
        if (retry.pause.count() > 0)
            std::this_thread::sleep_for(retry.pause * attempt);
    }
}

} // namespace nb::fb
