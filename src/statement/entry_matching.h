#pragma once

#include "statement/statement.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nb::statement {

// How an entry of the bank's file stands to the listed notes, in the order
// the matching decides it.
enum class MatchKind {
    Returned,      // the bank returned the cheque, or reversed the entry: never cashed
    OtherDocument, // the note it names is on another stored document: never cashed here
    Exact,         // the cheque number and the amount to the cent
    NumberOnly,    // the cheque number, another amount
    OtherCurrency, // the cheque number, but the note is in another currency
    Probable,      // no or an unknown number; the one note of that amount due near the value date
    Ambiguous,     // no or an unknown number; several notes of that amount due near the value date, or
                   // one that another entry may pay as well
    Lump,          // one set of notes due near the value date adds up to the amount
    LumpAmbiguous, // several such sets add up to it
    None,          // nothing listed fits
};

// The currency of a note whose line records none and whose face and local
// amounts differ: a foreign one, which any foreign entry may be in.
inline constexpr const char* kSomeForeignCurrency = "外幣";

// A listed note as matching sees it.
struct ListedNote {
    std::string number;
    Cents faceAmount = 0;  // AMOUNT, in the note's own currency
    Cents localAmount = 0; // CURRAMT, in the local currency
    std::optional<std::chrono::year_month_day> due;
    // On another stored document.
    bool held = false;
    // Its currency in capitals; empty for the local currency.
    std::string currency;
};

struct MatchRules {
    // How many days a probable match's due date may lie from the value date.
    int dateWindowDays = 7;
    // Codes of the local currency, in capitals. An entry in one of them, or
    // without a currency, is compared with the local notes' local amounts
    // (CURRAMT); one in any other currency with the face amounts (AMOUNT)
    // of the notes in that currency.
    std::vector<std::string> localCurrencies{"TWD", "NTD"};
};

// At most this many notes are named for one ambiguous entry, nearest the
// value date first; a file where more fit says nothing about which.
inline constexpr std::size_t kMaxAmbiguousNotes = 20;

struct EntryMatch {
    MatchKind kind = MatchKind::None;
    // Indexes into the listed notes: the note named (exact, number only,
    // other currency, other document, a returned cheque of a listed
    // number), the one probable note, the ambiguous entry's candidates, or
    // the one set of a lump sum; none for None and LumpAmbiguous.
    std::vector<std::size_t> notes;
    // The search for a set of notes adding up to the amount left some
    // notes untried: a set may have been missed.
    bool searchStopped = false;
};

// Whether the entry is compared with the notes' local amounts.
bool comparesLocalAmount(const StatementEntry& entry, const MatchRules& rules);
// Whether the entry and the note are in the same currency: both local, or
// the same foreign code, or the note in a foreign currency not recorded.
bool sameCurrency(const StatementEntry& entry, const ListedNote& note, const MatchRules& rules);
// The amount of the note the entry is compared with.
Cents comparedAmount(const ListedNote& note, const StatementEntry& entry, const MatchRules& rules);

// One match per entry, in the entries' order. Numbers compare after
// trimming blanks. A note that an entry names by number is no candidate for
// another entry's amount, nor is one note the probable match of two
// entries: both are ambiguous. An entry left without a match is tried
// against sets of the notes no entry has claimed (see findLumpSets). Every
// entry of a cheque that any entry returns is returned. Near-linear: the
// notes are indexed by number and by amount, each amount's notes in
// due-date order; the search for sets is bounded per entry and per file.
std::vector<EntryMatch> matchEntries(std::span<const StatementEntry> entries, std::span<const ListedNote> notes,
                                     const MatchRules& rules);

} // namespace nb::statement
