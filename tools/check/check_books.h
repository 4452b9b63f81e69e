#pragma once

#include "check/findings.h"

namespace nb::fb {
class Connection;
}

namespace nb::check {

// Checks the books of the cashing documents in the database `connection`
// is attached to: the documents against their lines and notes, the vouchers
// against their documents, the date counters against the numbers stored.
// Reads everything in one read-only snapshot and changes nothing. Raises
// fb::DatabaseError when the database cannot be read.
CheckReport checkBooks(fb::Connection& connection);

} // namespace nb::check
