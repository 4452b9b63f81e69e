/*
 * Turns the bank entries, their match results and the listed notes into the rows of the
 * statement-match dialog, and keeps which rows are chosen. The constructor flattens each entry
 * into one row per candidate note, or one row with no note, and decides which rows may be chosen;
 * only Exact matches start chosen. toggle and setChosen keep at most one chosen note or set per
 * entry, and each note chosen for one entry only. text, summary and chosenLines read that state.
 * Execute hands the object to the UI, whose button handlers set the result.
 */
#include "notebatch/statement_review.h"

#include "forms/user_interface.h"

#include <cstdio>
#include <map>
#include <set>

namespace nb {

using statement::MatchKind;

namespace {

// Rows of the LumpAmbiguous, None, Returned and OtherDocument kinds are never offered for
// choosing.
bool tickable(MatchKind kind)
{
    return kind == MatchKind::Exact || kind == MatchKind::NumberOnly || kind == MatchKind::OtherCurrency
        || kind == MatchKind::Probable || kind == MatchKind::Ambiguous || kind == MatchKind::Lump;
}

// An absent date gives an empty cell. Otherwise the year is padded to four digits and the month
// and day to two, separated by slashes.
std::string dateText(const std::optional<std::chrono::year_month_day>& date)
{
    if (!date)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u", static_cast<int>(date->year()),
                  static_cast<unsigned>(date->month()), static_cast<unsigned>(date->day()));
    return text;
}

// A note can be offered only while it is neither ticked already nor held by another stored
// document.
bool free(const ReviewNote& note) { return !note.ticked && note.holder.empty(); }

} // namespace

StatementReview::StatementReview(statement::Statement statement, const std::vector<statement::EntryMatch>& matches,
                                 std::vector<ReviewNote> notes, const statement::MatchRules& rules)
    : statement_(std::move(statement)), notes_(std::move(notes)), rules_(rules)
{
    // Notes already preselected, so that a note named by several Exact entries starts chosen only
    // once.
    std::set<std::size_t> chosenNotes;
    // The loop stops at the shorter of the two lists, so an entry without a match result gets no
    // row.
    for (std::size_t entry = 0; entry < matches.size() && entry < statement_.entries.size(); ++entry) {
        const statement::EntryMatch& match = matches[entry];
        // A row with no note keeps choosable false, so it can never be chosen.
        if (match.notes.empty()) {
            rows_.push_back({entry, std::nullopt, match.kind, match.searchStopped});
            continue;
        }
        // A set is chosen whole, so all its notes must be free.
        bool setFree = true;
        for (const std::size_t note : match.notes)
            setFree = setFree && free(notes_.at(note));
        for (const std::size_t note : match.notes) {
            Row row{entry, note, match.kind, match.searchStopped};
            // A Lump row also needs every note of its set to be free, because the set is chosen
            // whole. Other kinds need only their own note to be free.
            row.choosable = tickable(match.kind) && free(notes_.at(note))
                && (match.kind != MatchKind::Lump || setFree);
            // Should two entries name one note, it comes chosen for the first.
            row.chosen = row.choosable && match.kind == MatchKind::Exact && chosenNotes.insert(note).second;
            rows_.push_back(row);
        }
    }
}

// ColumnCount gives an empty title.
std::string StatementReview::columnTitle(Column column)
{
    switch (column) {
    case Chosen: return "勾選";
    case Number: return "票據號碼";
    case Amount: return "入帳金額";
    case ValueDate: return "入帳日";
    case Match: return "比對結果";
    case Note: return "兌現票據";
    case Customer: return "客戶名稱";
    case DueDate: return "到期日期";
    case NoteAmount: return "票據金額";
    case ColumnCount: break;
    }
    return {};
}

// For a Lump entry this is the size of its set. For example, a lump of three notes has three rows,
// so the count is 3.
std::size_t StatementReview::notesOfEntry(std::size_t entry) const
{
    std::size_t count = 0;
    for (const Row& row : rows_)
        count += row.entry == entry && row.note;
    return count;
}

// Kinds that cannot be chosen return their text at once. The others fall through: a note held by
// another document replaces the whole text with the holder's name, and a note ticked already gets
// a suffix.
std::string StatementReview::matchText(const Row& row) const
{
    const ReviewNote* note = row.note ? &notes_[*row.note] : nullptr;
    // This suffix is shown only for the Lump, LumpAmbiguous and None texts.
    const std::string stopped = row.searchStopped ? "（合計只試到期日最近的 30 張）" : "";
    std::string text;
    switch (row.kind) {
    case MatchKind::Exact: text = "相符"; break;
    case MatchKind::NumberOnly: text = "票號相符，金額不符"; break;
    case MatchKind::OtherCurrency: text = "幣別不符"; break;
    case MatchKind::Probable: text = "可能相符（金額、日期）"; break;
    case MatchKind::Ambiguous: text = "多張可能，請擇一"; break;
    case MatchKind::Lump: text = "合計相符（" + std::to_string(notesOfEntry(row.entry)) + " 張）" + stopped; break;
    case MatchKind::LumpAmbiguous: return "合計可能（多組）" + stopped;
    case MatchKind::None: return "無對應票據" + stopped;
    case MatchKind::Returned: return "退票";
    case MatchKind::OtherDocument:
        return note && !note->holder.empty() ? "已在兌現單 " + note->holder : "已在其他兌現單";
    }
    if (note && !note->holder.empty())
        return "已在兌現單 " + note->holder;
    if (note && note->ticked)
        text += "（已勾選）";
    return text;
}

// A note with no currency reads as the first configured local code, or as empty when none is
// configured.
std::string StatementReview::currencyOf(const ReviewNote& note) const
{
    if (!note.currency.empty())
        return note.currency;
    return rules_.localCurrencies.empty() ? std::string() : rules_.localCurrencies.front();
}

std::string StatementReview::text(std::size_t row, Column column) const
{
    // The row goes through at(), but the entry and note are indexed unchecked. This relies on the
    // indices the constructor stored.
    const Row& r = rows_.at(row);
    const statement::StatementEntry& entry = statement_.entries[r.entry];
    const ReviewNote* note = r.note ? &notes_[*r.note] : nullptr;
    switch (column) {
    // The check column is read as the text "T" or "F".
    case Chosen: return r.chosen ? "T" : "F";
    case Number: return entry.chequeNumber;
    case Amount: return centsText(entry.amount) + (entry.currency.empty() ? "" : " " + entry.currency);
    case ValueDate: return dateText(entry.valueDate);
    case Match: return matchText(r);
    case Note: return note ? note->number : std::string();
    case Customer: return note ? note->customer : std::string();
    case DueDate: return note ? note->dueDate : std::string();
    case NoteAmount:
        if (!note)
            return {};
        // Of another currency: its own amount, and which currency that is.
        if (r.kind == MatchKind::OtherCurrency)
            return centsText(note->faceAmount) + " " + currencyOf(*note);
        // The note's local amount is shown when comparesLocalAmount holds for the entry and the
        // rules; otherwise its face amount is shown.
        return centsText(statement::comparesLocalAmount(entry, rules_) ? note->localAmount : note->faceAmount);
    case ColumnCount: break;
    }
    return {};
}

// The rows of one entry share one kind. So for a Lump entry this sets every row of the set, and
// for any other kind only the target row.
void StatementReview::setChosen(std::size_t row, bool chosen)
{
    Row& target = rows_.at(row);
    // A set is chosen or left whole.
    for (Row& member : rows_)
        if (member.entry == target.entry && (member.kind == MatchKind::Lump || &member == &target))
            member.chosen = chosen;
}

void StatementReview::toggle(std::size_t row)
{
    Row& target = rows_.at(row);
    // Rows that cannot be chosen are ignored, so the constructor's choosable flag is the only
    // gate.
    if (!target.choosable)
        return;
    if (target.chosen) {
        setChosen(row, false);
        return;
    }
    // These are the notes the target would take: the whole set for a Lump, otherwise its one note.
    std::set<std::size_t> taking;
    for (const Row& member : rows_)
        if (member.entry == target.entry && (member.kind == MatchKind::Lump || &member == &target))
            taking.insert(*member.note);
    // One note pays one credit, and one credit one note or one set: what
    // was chosen for either is left.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].chosen && (rows_[i].entry == target.entry || taking.count(*rows_[i].note)))
            setChosen(i, false);
    // This runs last, so the clearing above cannot undo the new choice.
    setChosen(row, true);
}

std::vector<std::size_t> StatementReview::chosenLines() const
{
    // The set removes duplicate lines and sorts them in ascending order.
    std::set<std::size_t> lines;
    for (const Row& row : rows_)
        if (row.chosen)
            lines.insert(notes_[*row.note].line);
    return {lines.begin(), lines.end()};
}

std::string StatementReview::summary() const
{
    // Each chosen note is counted once.
    std::set<std::size_t> chosenNotes;
    // Entries treated as paid: those with a chosen row, or with a row whose note was ticked
    // before.
    std::set<std::size_t> paying;
    for (const Row& row : rows_) {
        if (row.chosen)
            chosenNotes.insert(*row.note);
        // A note ticked already is paid by what names it.
        if (row.chosen || (row.note && notes_[*row.note].ticked))
            paying.insert(row.entry);
    }
    // Face amounts add up within one currency only.
    std::map<std::string, Cents> totals;
    // Totals are keyed by currency, with the empty key standing for the local currency.
    for (const std::size_t note : chosenNotes)
        totals[notes_[note].currency] = addCents(totals[notes_[note].currency], notes_[note].faceAmount);
    std::string total;
    // When everything is local, a bare amount is shown; none at all shows zero. Otherwise each
    // total is labelled, and the local one is labelled with its first configured code. The map
    // puts the empty key first.
    if (totals.empty() || (totals.size() == 1 && totals.begin()->first.empty())) {
        total = centsText(totals.empty() ? 0 : totals.begin()->second);
    } else {
        for (const auto& [currency, cents] : totals)
            total += (total.empty() ? "" : "、") + currencyOf(ReviewNote{.currency = currency}) + " " + centsText(cents);
    }
    std::set<std::size_t> unpaid;
    std::set<std::size_t> returned;
    // Returned entries are counted apart from the unpaid ones. Entries on another document are
    // counted in neither.
    for (const Row& row : rows_) {
        if (row.kind == MatchKind::Returned)
            returned.insert(row.entry);
        else if (row.kind != MatchKind::OtherDocument && !paying.count(row.entry))
            unpaid.insert(row.entry);
    }
    std::string text = "將勾選 " + std::to_string(chosenNotes.size()) + " 張，票面合計 " + total
        + "；無對應票據的入帳 " + std::to_string(unpaid.size()) + " 筆";
    if (!returned.empty())
        text += "；退票 " + std::to_string(returned.size()) + " 筆";
    if (statement_.otherStatements)
        text += "；略過其他帳戶的對帳單 " + std::to_string(statement_.otherStatements) + " 份";
    return text;
}

bool StatementReview::Execute(UserInterface& ui)
{
    // The flag is reset first, so only a btnTickMatchedClick during runStatementMatch, with
    // mayTick true, makes this return true.
    accepted_ = false;
    ui.runStatementMatch(*this);
    return accepted_;
}

} // namespace nb
