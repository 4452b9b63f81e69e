#include "notebatch/statement_review.h"

#include "forms/user_interface.h"

#include <cstdio>
#include <set>

namespace nb {

using statement::MatchKind;

namespace {

bool tickable(MatchKind kind)
{
    return kind == MatchKind::Exact || kind == MatchKind::NumberOnly || kind == MatchKind::Probable
        || kind == MatchKind::Ambiguous;
}

std::string dateText(const std::optional<std::chrono::year_month_day>& date)
{
    if (!date)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u", static_cast<int>(date->year()),
                  static_cast<unsigned>(date->month()), static_cast<unsigned>(date->day()));
    return text;
}

} // namespace

StatementReview::StatementReview(statement::Statement statement, const std::vector<statement::EntryMatch>& matches,
                                 std::vector<ReviewNote> notes, const statement::MatchRules& rules)
    : statement_(std::move(statement)), notes_(std::move(notes)), rules_(rules)
{
    for (std::size_t entry = 0; entry < matches.size() && entry < statement_.entries.size(); ++entry) {
        const statement::EntryMatch& match = matches[entry];
        if (match.notes.empty()) {
            rows_.push_back({entry, std::nullopt, match.kind, false, false});
            continue;
        }
        for (const std::size_t note : match.notes) {
            const ReviewNote& listed = notes_.at(note);
            const bool choosable = tickable(match.kind) && !listed.ticked && listed.holder.empty();
            rows_.push_back({entry, note, match.kind, choosable, choosable && match.kind == MatchKind::Exact});
        }
    }
}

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

std::string StatementReview::matchText(const Row& row) const
{
    const ReviewNote* note = row.note ? &notes_[*row.note] : nullptr;
    std::string text;
    switch (row.kind) {
    case MatchKind::Exact: text = "相符"; break;
    case MatchKind::NumberOnly: text = "票號相符，金額不符"; break;
    case MatchKind::Probable: text = "可能相符（金額、日期）"; break;
    case MatchKind::Ambiguous: text = "多張可能，請擇一"; break;
    case MatchKind::None: return "無對應票據";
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

std::string StatementReview::text(std::size_t row, Column column) const
{
    const Row& r = rows_.at(row);
    const statement::StatementEntry& entry = statement_.entries[r.entry];
    const ReviewNote* note = r.note ? &notes_[*r.note] : nullptr;
    switch (column) {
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
        return centsText(statement::comparesLocalAmount(entry, rules_) ? note->localAmount : note->faceAmount);
    case ColumnCount: break;
    }
    return {};
}

void StatementReview::toggle(std::size_t row)
{
    Row& target = rows_.at(row);
    if (!target.choosable)
        return;
    const bool choose = !target.chosen;
    if (choose)
        for (Row& other : rows_)
            if (other.entry == target.entry)
                other.chosen = false;
    target.chosen = choose;
}

std::vector<std::size_t> StatementReview::chosenLines() const
{
    std::set<std::size_t> lines;
    for (const Row& row : rows_)
        if (row.chosen)
            lines.insert(notes_[*row.note].line);
    return {lines.begin(), lines.end()};
}

std::string StatementReview::summary() const
{
    std::set<std::size_t> chosenNotes;
    for (const Row& row : rows_)
        if (row.chosen)
            chosenNotes.insert(*row.note);
    Cents total = 0;
    for (const std::size_t note : chosenNotes)
        total = addCents(total, notes_[note].faceAmount);
    std::set<std::size_t> unmatched;
    std::set<std::size_t> returned;
    for (const Row& row : rows_) {
        if (row.kind == MatchKind::None)
            unmatched.insert(row.entry);
        else if (row.kind == MatchKind::Returned)
            returned.insert(row.entry);
    }
    std::string text = "將勾選 " + std::to_string(chosenNotes.size()) + " 張，票面合計 " + centsText(total)
        + "；無對應票據 " + std::to_string(unmatched.size()) + " 筆";
    if (!returned.empty())
        text += "；退票 " + std::to_string(returned.size()) + " 筆";
    return text;
}

bool StatementReview::Execute(UserInterface& ui)
{
    accepted_ = false;
    ui.runStatementMatch(*this);
    return accepted_;
}

} // namespace nb
