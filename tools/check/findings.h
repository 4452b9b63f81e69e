#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nb::check {

// One rule of the books each. The findings make the check fail; the last
// kinds are information only.
enum class FindingKind {
    NoteOnTwoDocuments,
    LineNoteMissing,
    LineNoteOfAnotherAccount,
    LineNoteOfWrongType,
    LineNoteDueAfterDocument,
    LineAmounts,
    HeaderTotals,
    HeaderWithoutLines,
    LinesWithoutHeader,
    VoucherUnbalanced,
    VoucherHeader,
    VoucherCredits,
    VoucherDebitAccount,
    VoucherDate,
    VoucherDocumentGone,
    VoucherTwice,
    VoucherWithoutLines,
    VoucherOwed,
    VoucherRemoved,
    VoucherStale,
    CounterBehind,
    // Information
    VoucherOfDeletedDocument,
    NoVoucherDueTable,
};

// The kind's name in the output, e.g. "line-note-missing".
std::string_view kindName(FindingKind kind);

struct Finding {
    FindingKind kind;
    // The document, note, voucher or date it is about.
    std::string subject;
    // One line: what disagrees, naming the numbers.
    std::string text;
};

// What one check found.
struct CheckReport {
    std::string database;
    std::vector<Finding> findings;
    // Told, not counted: what the suite leaves behind by design, and what
    // this database cannot be asked.
    std::vector<Finding> information;

    void add(FindingKind kind, std::string subject, std::string text);
    void inform(FindingKind kind, std::string subject, std::string text);
    // Findings and information by kind, then subject: the same books give
    // the same report whatever order the engine read them in.
    void sort();
};

} // namespace nb::check
