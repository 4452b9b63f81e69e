#include "statement/entry_matching.h"

#include "statement/statement_values.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace nb::statement {

namespace {

using Day = std::chrono::sys_days;

// The notes of one amount, in due-date order, for a search by date window.
using DueOrder = std::vector<std::pair<Day, std::size_t>>;

class NoteIndex {
public:
    explicit NoteIndex(std::span<const ListedNote> notes)
    {
        byNumber_.reserve(notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const std::string_view number = trimmed(notes[i].number);
            if (!number.empty())
                byNumber_[number].push_back(i);
            if (!notes[i].due)
                continue;
            const Day due{*notes[i].due};
            byFace_[notes[i].faceAmount].emplace_back(due, i);
            byLocal_[notes[i].localAmount].emplace_back(due, i);
        }
        for (auto* index : {&byFace_, &byLocal_})
            for (auto& [amount, order] : *index)
                std::sort(order.begin(), order.end());
    }

    const std::vector<std::size_t>* withNumber(std::string_view number) const
    {
        const auto found = byNumber_.find(trimmed(number));
        return found == byNumber_.end() ? nullptr : &found->second;
    }

    const DueOrder* withAmount(Cents amount, bool local) const
    {
        const auto& index = local ? byLocal_ : byFace_;
        const auto found = index.find(amount);
        return found == index.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<std::string_view, std::vector<std::size_t>> byNumber_;
    std::unordered_map<Cents, DueOrder> byFace_;
    std::unordered_map<Cents, DueOrder> byLocal_;
};

class Matcher {
public:
    Matcher(std::span<const StatementEntry> entries, std::span<const ListedNote> notes, const MatchRules& rules)
        : notes_(notes), rules_(rules), index_(notes)
    {
        for (const StatementEntry& entry : entries) {
            const std::string_view number = trimmed(entry.chequeNumber);
            if (entry.returned && !number.empty())
                returnedNumbers_.insert(number);
            if (const auto* named = index_.withNumber(number))
                claimed_.insert(named->begin(), named->end());
        }
    }

    EntryMatch match(const StatementEntry& entry) const
    {
        const std::string_view number = trimmed(entry.chequeNumber);
        const std::vector<std::size_t>* named = number.empty() ? nullptr : index_.withNumber(number);
        if (entry.returned || (!number.empty() && returnedNumbers_.count(number)))
            return {MatchKind::Returned, named ? *named : std::vector<std::size_t>{}};
        if (named)
            return byNumber(entry, *named);
        return byAmount(entry);
    }

private:
    EntryMatch byNumber(const StatementEntry& entry, const std::vector<std::size_t>& named) const
    {
        // Numbers are unique among the listed notes; should two read alike
        // after trimming, the one of the same amount is the match.
        std::size_t chosen = named.front();
        for (std::size_t note : named)
            if (comparedAmount(notes_[note], entry, rules_) == entry.amount) {
                chosen = note;
                break;
            }
        if (notes_[chosen].held)
            return {MatchKind::OtherDocument, {chosen}};
        if (comparedAmount(notes_[chosen], entry, rules_) == entry.amount)
            return {MatchKind::Exact, {chosen}};
        return {MatchKind::NumberOnly, {chosen}};
    }

    // Without a number it knows, the amount and the date must both fit: an
    // amount alone matches nothing.
    EntryMatch byAmount(const StatementEntry& entry) const
    {
        const DueOrder* sameAmount = index_.withAmount(entry.amount, comparesLocalAmount(entry, rules_));
        if (!sameAmount || !entry.valueDate)
            return {MatchKind::None, {}};
        const Day value{*entry.valueDate};
        const auto window = std::chrono::days{rules_.dateWindowDays};
        const auto first = std::lower_bound(sameAmount->begin(), sameAmount->end(),
                                            std::make_pair(value - window, std::size_t{0}));
        std::vector<std::pair<std::chrono::days, std::size_t>> free;
        std::vector<std::size_t> held;
        for (auto it = first; it != sameAmount->end() && it->first <= value + window; ++it) {
            if (claimed_.count(it->second))
                continue;
            if (notes_[it->second].held)
                held.push_back(it->second);
            else
                free.emplace_back(it->first > value ? it->first - value : value - it->first, it->second);
        }
        if (free.size() == 1)
            return {MatchKind::Probable, {free.front().second}};
        if (free.empty())
            return held.empty() ? EntryMatch{MatchKind::None, {}} : EntryMatch{MatchKind::OtherDocument, held};
        const std::size_t shown = std::min(free.size(), kMaxAmbiguousNotes);
        std::partial_sort(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(shown), free.end());
        EntryMatch ambiguous{MatchKind::Ambiguous, {}};
        for (std::size_t i = 0; i < shown; ++i)
            ambiguous.notes.push_back(free[i].second);
        return ambiguous;
    }

    std::span<const ListedNote> notes_;
    const MatchRules& rules_;
    NoteIndex index_;
    std::unordered_set<std::string_view> returnedNumbers_;
    std::unordered_set<std::size_t> claimed_;
};

} // namespace

bool comparesLocalAmount(const StatementEntry& entry, const MatchRules& rules)
{
    return entry.currency.empty()
        || std::find(rules.localCurrencies.begin(), rules.localCurrencies.end(), entry.currency)
        != rules.localCurrencies.end();
}

Cents comparedAmount(const ListedNote& note, const StatementEntry& entry, const MatchRules& rules)
{
    return comparesLocalAmount(entry, rules) ? note.localAmount : note.faceAmount;
}

std::vector<EntryMatch> matchEntries(std::span<const StatementEntry> entries, std::span<const ListedNote> notes,
                                     const MatchRules& rules)
{
    const Matcher matcher(entries, notes, rules);
    std::vector<EntryMatch> matches;
    matches.reserve(entries.size());
    for (const StatementEntry& entry : entries)
        matches.push_back(matcher.match(entry));
    return matches;
}

} // namespace nb::statement
