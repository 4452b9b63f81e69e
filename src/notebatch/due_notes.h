#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nb {

class Provider;

// A note of CHKRCV as the list of candidates and the save's check read it;
// its texts stay valid only while it is being handled.
struct DueNote {
    std::string_view id;
    std::string_view customerId;
    std::string_view customerName;
    std::string_view dueDate;      // EXPDATE
    std::string_view advanceDate;  // ADVDATE
    std::string_view depositDate;  // TRNDATE
    std::optional<double> amount;
    std::optional<double> localAmount;
    std::optional<double> rate;
};

// Notes and the stored document that holds each.
using HolderMap = std::map<std::string, std::string, std::less<>>;

// The notes `forEachDueNote` hands on that a stored document other than
// `documentNo` holds, with that document (the least number, should an
// older database have several).
HolderMap notesHeldElsewhere(Provider& provider, const std::string& accountId, const std::string& cashingDate,
                             const std::string& documentNo);

// Hands `each` every note deposited for collection to `accountId` and due
// by `cashingDate` ("YYYY/MM/DD"), in the database's order, straight from
// the fetch. `provider` reads in its connection's open transaction, if any;
// what `each` raises ends the reading and goes on to the caller.
void forEachDueNote(Provider& provider, const std::string& accountId, const std::string& cashingDate,
                    const std::function<void(const DueNote&)>& each);

} // namespace nb
