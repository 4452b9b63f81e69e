#include "statement/entry_matching.h"

#include "statement/statement_values.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <string_view>
#include <unordered_set>

namespace nb::statement {

namespace {

using Day = std::chrono::sys_days;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A note with a due date, keyed for a search by amount and date window.
struct ByAmount {
    Cents amount;
    Day due;
    std::size_t note;
    bool operator<(const ByAmount& other) const
    {
        return std::tie(amount, due, note) < std::tie(other.amount, other.due, other.note);
    }
};

// The listed notes by number (an open-addressing table over the trimmed
// numbers; notes whose numbers read alike are chained) and by amount (sorted
// by amount and due date, each order made when first needed).
class NoteIndex {
public:
    explicit NoteIndex(std::span<const ListedNote> notes) : notes_(notes), sameNumber_(notes.size(), kNone)
    {
        std::size_t capacity = 16;
        while (capacity < notes.size() * 2)
            capacity *= 2;
        slots_.assign(capacity, kNone);
        numbers_.reserve(notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
            numbers_.push_back(trimmed(notes[i].number));
        // Backwards, so that each chain runs in list order.
        for (std::size_t i = notes.size(); i-- > 0;) {
            if (numbers_[i].empty())
                continue;
            std::size_t& slot = slots_[slotOf(numbers_[i])];
            sameNumber_[i] = slot;
            slot = i;
        }
    }

    // The first listed note of that number, kNone for none; next() gives the others.
    std::size_t first(std::string_view number) const
    {
        number = trimmed(number);
        return number.empty() ? kNone : slots_[slotOf(number)];
    }
    std::size_t next(std::size_t note) const { return sameNumber_[note]; }

    const std::vector<ByAmount>& byAmount(bool local) const
    {
        std::optional<std::vector<ByAmount>>& order = local ? byLocal_ : byFace_;
        if (!order) {
            order.emplace();
            order->reserve(notes_.size());
            for (std::size_t i = 0; i < notes_.size(); ++i)
                if (notes_[i].due)
                    order->push_back({local ? notes_[i].localAmount : notes_[i].faceAmount, Day{*notes_[i].due}, i});
            std::sort(order->begin(), order->end());
        }
        return *order;
    }

private:
    // Linear probing: the slot holding that number's chain, or the empty
    // slot where it would go.
    std::size_t slotOf(std::string_view number) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>{}(number) & mask;; slot = (slot + 1) & mask)
            if (slots_[slot] == kNone || numbers_[slots_[slot]] == number)
                return slot;
    }

    std::span<const ListedNote> notes_;
    std::vector<std::string_view> numbers_;
    std::vector<std::size_t> slots_;
    std::vector<std::size_t> sameNumber_;
    mutable std::optional<std::vector<ByAmount>> byFace_;
    mutable std::optional<std::vector<ByAmount>> byLocal_;
};

class Matcher {
public:
    Matcher(std::span<const StatementEntry> entries, std::span<const ListedNote> notes, const MatchRules& rules)
        : notes_(notes), rules_(rules), index_(notes), claimed_(notes.size(), false)
    {
        for (const StatementEntry& entry : entries) {
            const std::string_view number = trimmed(entry.chequeNumber);
            if (entry.returned && !number.empty())
                returnedNumbers_.insert(number);
            for (std::size_t note = index_.first(number); note != kNone; note = index_.next(note))
                claimed_[note] = true;
        }
    }

    EntryMatch match(const StatementEntry& entry) const
    {
        const std::string_view number = trimmed(entry.chequeNumber);
        std::vector<std::size_t> named;
        for (std::size_t note = index_.first(number); note != kNone; note = index_.next(note))
            named.push_back(note);
        if (entry.returned || (!number.empty() && returnedNumbers_.count(number)))
            return {MatchKind::Returned, std::move(named)};
        if (!named.empty())
            return byNumber(entry, named);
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
        if (!entry.valueDate)
            return {MatchKind::None, {}};
        const std::vector<ByAmount>& order = index_.byAmount(comparesLocalAmount(entry, rules_));
        const Day value{*entry.valueDate};
        const auto window = std::chrono::days{rules_.dateWindowDays};
        const auto from = std::lower_bound(order.begin(), order.end(), ByAmount{entry.amount, value - window, 0});
        std::vector<std::pair<std::chrono::days, std::size_t>> free;
        std::vector<std::size_t> held;
        for (auto it = from; it != order.end() && it->amount == entry.amount && it->due <= value + window; ++it) {
            if (claimed_[it->note])
                continue;
            if (notes_[it->note].held)
                held.push_back(it->note);
            else
                free.emplace_back(it->due > value ? it->due - value : value - it->due, it->note);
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
    std::vector<bool> claimed_;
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
