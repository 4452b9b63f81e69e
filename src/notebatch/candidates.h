#pragma once

#include "platform/date_settings.h"

#include <functional>
#include <string>

namespace nb {

class DataSet;

namespace fb {
class Query;
}

// Fills the account number and bank name of the header from the bank
// account `accountId`, when it exists.
void fillBankAccount(fb::Query& query, DataSet& header, const std::string& accountId);

// What every new line of a document carries: the header's number and the
// time it was entered.
struct NewLineStamp {
    std::string documentNo;
    std::function<std::string()> entryTime;
};

// Appends, unticked, every note of CHKRCV deposited for collection to the
// account and due on or before the header's cashing date, in the database's
// order, and makes the first line current. A note whose amounts do not
// convert raises; the lines before it stay. The grid hears of the new lines
// once, at the end.
void appendCandidates(fb::Query& query, DataSet& header, DataSet& lines, const std::string& accountId,
                      const DateSettings& settings, const NewLineStamp& stamp);

} // namespace nb
