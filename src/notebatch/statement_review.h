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
    // In capitals; empty for the local currency.
    std::string currency;
};

// The logic of the confirmation dialog FormStatementMatch: a row for each
// note an entry of the bank's file may pay (an entry that names none has one
// row of its own), what matched and how, and which notes the clerk chooses
// to tick. Exact matches come chosen; the other notes an entry may pay can
// be chosen, one per entry (the notes of a lump sum together), and one note
// for one entry only; returned cheques, notes on other documents and notes
// ticked already cannot. Nothing is ticked here: the caller ticks the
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
    // Chooses the row's note (a lump sum's whole set), leaving whatever else
    // was chosen for the same entry or the same notes, or leaves it; rows
    // that cannot be chosen stay as they are.
    void toggle(std::size_t row);

    // How many notes are to be ticked and their face totals by currency, how
    // many entries pay nothing chosen, the returned cheques and the
    // statements of other accounts passed over.
    std::string summary() const;
    // The line rows of the chosen notes, each once, in list order.
    std::vector<std::size_t> chosenLines() const;

    // A file that names no account is taken only once the clerk confirms it
    // is the statement of the document's account, described by `account`.
    void askAccountConfirmation(std::string account) { accountToConfirm_ = std::move(account); }
    // The account the clerk is to confirm; empty when the file names its own.
    const std::string& accountToConfirm() const { return accountToConfirm_; }
    void setAccountConfirmed(bool confirmed) { accountConfirmed_ = confirmed; }
    // Whether "勾選" may confirm: the account, where asked, is confirmed.
    bool mayTick() const { return accountToConfirm_.empty() || accountConfirmed_; }

    // --- The dialog ---
    // Shows it modally; true when the clerk confirmed with "勾選".
    bool Execute(UserInterface& ui);
    void btnTickMatchedClick() { accepted_ = mayTick(); }
    void btnCancelClick() { accepted_ = false; }

private:
    struct Row {
        std::size_t entry = 0;
        std::optional<std::size_t> note;
        statement::MatchKind kind = statement::MatchKind::None;
        bool searchStopped = false;
        bool choosable = false;
        bool chosen = false;
    };

    std::string matchText(const Row& row) const;
    std::size_t notesOfEntry(std::size_t entry) const;
    // A note's currency as the clerk reads it: the local one by its first code.
    std::string currencyOf(const ReviewNote& note) const;
    void setChosen(std::size_t row, bool chosen);

    statement::Statement statement_;
    std::vector<ReviewNote> notes_;
    statement::MatchRules rules_;
    std::vector<Row> rows_;
    std::string accountToConfirm_;
    bool accountConfirmed_ = false;
    bool accepted_ = false;
};

} // namespace nb
