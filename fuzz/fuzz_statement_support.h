#pragma once
// What both statement readers promise of any input, checked on what they read.
#include "fuzz_support.h"
#include "statement/entry_matching.h"

#include <vector>

namespace nb::fuzz {

inline void checkStatement(const statement::Statement& read)
{
    using namespace nb::statement;
    if (read.entries.size() > kMaxStatementEntries)
        fail("more entries than a file may hold");
    for (const StatementEntry& entry : read.entries) {
        if (entry.amount < 0)
            fail("a negative amount at " + entry.origin);
        if (entry.valueDate && !entry.valueDate->ok())
            fail("an impossible date at " + entry.origin);
    }
    // Matching what was read against a few notes, some of them alike.
    std::vector<ListedNote> notes;
    for (std::size_t i = 0; i < read.entries.size() && i < 8; ++i)
        notes.push_back({read.entries[i].chequeNumber, read.entries[i].amount, read.entries[i].amount,
                         read.entries[i].valueDate, i % 3 == 2});
    const auto matches = matchEntries(read.entries, notes, MatchRules{});
    if (matches.size() != read.entries.size())
        fail("not one match per entry");
    for (const EntryMatch& match : matches)
        for (const std::size_t note : match.notes)
            if (note >= notes.size())
                fail("a match names a note that is not listed");
}

} // namespace nb::fuzz
