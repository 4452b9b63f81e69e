#pragma once
// What the camt reader keeps of an entry while it is open, and the
// statement entries it makes of it once it has closed.

#include "statement/statement.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace nb::statement::camt {

// Where in the message an element stands, kept as numbers while all goes
// well and written out only for an entry's origin or a fault.
struct Where {
    const char* report = "";
    std::size_t reportNo = 0;
    std::size_t entryNo = 0;
    std::size_t groupNo = 0;
    std::size_t detailNo = 0;
    // The line the parser has reached, asked only for a fault.
    std::function<std::size_t()> line;

    // "Stmt[1]/Ntry[2]/NtryDtls[1]/TxDtls[1]", and "/element" after it.
    std::string text(const char* element = nullptr) const;
};

// What of an entry or a detail is kept until it closes: the texts of the
// elements read, trimmed, empty where the element is missing or empty.
struct AmountText {
    bool present = false;
    std::string text, currency;
};

struct DateText {
    bool present = false;
    std::string date, dateTime;
};

struct CodeText {
    std::string family, subFamily;
};

struct DetailText {
    std::size_t groupNo = 0, detailNo = 0;
    AmountText amount, inDetails;
    CodeText code;
    std::string chequeNumber, creditorReference;
};

struct EntryText {
    AmountText amount;
    std::string direction, reversal;
    DateText valueDate, bookingDate;
    CodeText code;
    std::size_t groups = 0, detailsInGroup = 0, detailsInFirstGroup = 0;
    // The first `details` of `detailSlots`; the slots are kept from entry
    // to entry so that their strings keep their room.
    std::size_t details = 0;
    std::vector<DetailText> detailSlots;
};

// A fault of the message, naming the file, the line and where in it.
[[noreturn]] void fail(const std::string& fileName, std::size_t line, const std::string& where,
                       const std::string& why);

// Adds the statement entries of an entry that has closed at `where`: one
// per transaction detail, or one for the entry without details; none for
// a debit that neither returns a cheque nor reverses a credit. Raises
// StatementError at its first fault.
void addEntries(const EntryText& entry, Where& where, const std::string& fileName, Statement& statement);

} // namespace nb::statement::camt
