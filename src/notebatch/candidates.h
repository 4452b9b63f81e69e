#pragma once

#include "platform/date_settings.h"

#include <string>

namespace nb {

class DataSet;

namespace fb {
class Query;
}

// Fills the account number and bank name of the header from the bank
// account `accountId`, when it exists.
void fillBankAccount(fb::Query& query, DataSet& header, const std::string& accountId);

// Appends, unticked, every note of CHKRCV deposited for collection to the
// account and due on or before the header's cashing date, in the database's
// order. Returns how many lines were posted, also when a note fails to
// convert (then the half-filled line is cancelled and the error raised).
std::size_t appendCandidates(fb::Query& query, DataSet& header, DataSet& lines, const std::string& accountId,
                             const DateSettings& settings);

} // namespace nb
