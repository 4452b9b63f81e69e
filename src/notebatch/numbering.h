#pragma once

#include "data/firebird/query.h"

#include <string>

namespace nb {

// The per-date document counter shared by every workstation. A date's
// counter row holds the sequence number its next document receives.
class DocumentNumbering {
public:
    // Its statements run on `writeConnection`, the connection of the
    // numbering transactions.
    explicit DocumentNumbering(fb::Connection& writeConnection);

    // Makes sure the date (a "yyyy/mm/dd" text) has its counter row; takes
    // effect at once. Another workstation creating it at the same moment is
    // not an error; a database error names the date.
    void ensureCounterRow(const std::string& dateText);

    // Takes the date's next number and advances the counter in one statement
    // of a short transaction of its own, retried when another workstation
    // got there first; a missing counter row is created on the way. Returns
    // the date's eight digits followed by the sequence, at least four digits.
    std::string AllocateBillNo(const std::string& dateText);

private:
    void createMissingCounterRow(const std::string& dateText);
    int advanceCounter(const std::string& dateText);

    fb::Connection& connection_;
    // Named SQL_ID, as the suite names the counter's component.
    fb::Query countRows_;
    fb::Query insertRow_;
    fb::Query advance_;
    fb::Query readLast_;
};

// "2024/05/01" and 7 give "202405010007"; from 10000 on the sequence has five digits.
std::string formatDocumentNumber(const std::string& dateText, int sequence);

} // namespace nb
