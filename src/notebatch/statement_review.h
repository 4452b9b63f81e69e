#pragma once

#include "data/money.h"
#include "statement/entry_matching.h"
#include "statement/statement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nb {

class UserInterface;

// A listed note as the clerk sees it beside the bank's entries.
struct ReviewNote {
    // Its row in the line list.
    std::size_t line = 0;
    std::string number;
    std::string customer;
    std::string dueDate;
    Cents faceAmount = 0;
    Cents localAmount = 0;
    // Marked on this document already.
    bool ticked = false;
    // The stored document that holds it; empty when none does.
    std::string holder;
};

// The logic of the confirmation dialog FormStatementMatch: a row for each
// note an entry of the bank's file may pay (an entry that names none has one
// row of its own), what matched and how, and which notes the clerk chooses
// to tick. Exact matches come chosen; the other notes an entry may pay can
// be chosen, one per entry; returned cheques, notes on other documents and
// notes ticked already cannot. Nothing is ticked here: the caller ticks the
// chosen notes once the clerk confirms.
class StatementReview {
public:
    enum Column { Chosen, Number, Amount, ValueDate, Match, Note, Customer, DueDate, NoteAmount, ColumnCount };

    StatementReview(statement::Statement statement, const std::vector<statement::EntryMatch>& matches,
                    std::vector<ReviewNote> notes, const statement::MatchRules& rules);

    const statement::Statement& statement() const { return statement_; }
    static std::string columnTitle(Column column);

    std::size_t rowCount() const { return rows_.size(); }
    std::string text(std::size_t row, Column column) const;
    statement::MatchKind kind(std::size_t row) const { return rows_.at(row).kind; }
    const statement::StatementEntry& entry(std::size_t row) const { return statement_.entries[rows_.at(row).entry]; }
    // Whether the row begins the rows of its entry.
    bool firstOfEntry(std::size_t row) const { return row == 0 || rows_.at(row - 1).entry != rows_.at(row).entry; }
    bool choosable(std::size_t row) const { return rows_.at(row).choosable; }
    bool chosen(std::size_t row) const { return rows_.at(row).chosen; }
    // Chooses the row's note, leaving any other note of the same entry, or
    // leaves it; rows that cannot be chosen stay as they are.
    void toggle(std::size_t row);

    // How many notes are to be ticked and their face total, and how many
    // entries matched nothing.
    std::string summary() const;
    // The line rows of the chosen notes, each once, in list order.
    std::vector<std::size_t> chosenLines() const;

    // --- The dialog ---
    // Shows it modally; true when the clerk confirmed with "勾選".
    bool Execute(UserInterface& ui);
    void btnTickMatchedClick() { accepted_ = true; }
    void btnCancelClick() { accepted_ = false; }

private:
    struct Row {
        std::size_t entry = 0;
        std::optional<std::size_t> note;
        statement::MatchKind kind = statement::MatchKind::None;
        bool choosable = false;
        bool chosen = false;
    };

    std::string matchText(const Row& row) const;

    statement::Statement statement_;
    std::vector<ReviewNote> notes_;
    statement::MatchRules rules_;
    std::vector<Row> rows_;
    bool accepted_ = false;
};

} // namespace nb
