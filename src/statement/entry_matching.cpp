#include "statement/entry_matching.h"

#include "statement/lump_search.h"
#include "statement/statement_values.h"

#include <algorithm>
#include <cstdint>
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

// A note with a due date, keyed for a search by date window.
struct ByDue {
    Day due;
    std::size_t note;
    bool operator<(const ByDue& other) const { return std::tie(due, note) < std::tie(other.due, other.note); }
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

    const std::vector<ByDue>& byDue() const
    {
        if (!byDue_) {
            byDue_.emplace();
            for (std::size_t i = 0; i < notes_.size(); ++i)
                if (notes_[i].due)
                    byDue_->push_back({Day{*notes_[i].due}, i});
            std::sort(byDue_->begin(), byDue_->end());
        }
        return *byDue_;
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
    mutable std::optional<std::vector<ByDue>> byDue_;
};

// The most notes looked at and subset sums weighed in the search for lump
// sums of one file: some two thousand credits with thirty candidates each.
constexpr std::size_t kLumpSearchBudget = std::size_t{1} << 27;

class Matcher {
public:
    Matcher(std::span<const StatementEntry> entries, std::span<const ListedNote> notes, const MatchRules& rules)
        : entries_(entries), notes_(notes), rules_(rules), index_(notes), claimed_(notes.size(), false)
    {
        for (const StatementEntry& entry : entries) {
            const std::string_view number = trimmed(entry.chequeNumber);
            if (entry.returned && !number.empty())
                returnedNumbers_.insert(number);
            for (std::size_t note = index_.first(number); note != kNone; note = index_.next(note))
                claimed_[note] = true;
        }
    }

    std::vector<EntryMatch> matchAll()
    {
        std::vector<EntryMatch> matches(entries_.size());
        // Each entry's notes of its amount, nearest the value date first,
        // and how many entries want each note.
        std::vector<std::vector<std::size_t>> candidates(entries_.size());
        std::vector<std::uint32_t> wanted(notes_.size(), 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (std::optional<EntryMatch> named = byNumber(entries_[i])) {
                matches[i] = std::move(*named);
                continue;
            }
            matches[i] = byAmount(entries_[i], candidates[i]);
            for (const std::size_t note : candidates[i])
                ++wanted[note];
        }
        // One note, one credit: a note two entries may pay is the probable
        // match of neither.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::vector<std::size_t>& fit = candidates[i];
            if (fit.empty())
                continue;
            if (fit.size() == 1 && wanted[fit.front()] == 1) {
                claimed_[fit.front()] = true;
                matches[i] = {MatchKind::Probable, fit};
                continue;
            }
            fit.resize(std::min(fit.size(), kMaxAmbiguousNotes));
            matches[i] = {MatchKind::Ambiguous, std::move(fit)};
        }
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (matches[i].kind == MatchKind::None)
                byLumpSum(entries_[i], matches[i]);
        return matches;
    }

private:
    std::optional<EntryMatch> byNumber(const StatementEntry& entry) const
    {
        const std::string_view number = trimmed(entry.chequeNumber);
        std::vector<std::size_t> named;
        for (std::size_t note = index_.first(number); note != kNone; note = index_.next(note))
            named.push_back(note);
        if (entry.returned || (!number.empty() && returnedNumbers_.count(number)))
            return EntryMatch{MatchKind::Returned, std::move(named)};
        if (named.empty())
            return std::nullopt;
        // Numbers are unique among the listed notes; should two read alike
        // after trimming, the one of the same currency and amount is the match.
        std::size_t chosen = named.front();
        for (std::size_t note : named)
            if (fits(notes_[note], entry)) {
                chosen = note;
                break;
            }
        const ListedNote& note = notes_[chosen];
        if (note.held)
            return EntryMatch{MatchKind::OtherDocument, {chosen}};
        if (!sameCurrency(entry, note, rules_))
            return EntryMatch{MatchKind::OtherCurrency, {chosen}};
        if (comparedAmount(note, entry, rules_) == entry.amount)
            return EntryMatch{MatchKind::Exact, {chosen}};
        return EntryMatch{MatchKind::NumberOnly, {chosen}};
    }

    bool fits(const ListedNote& note, const StatementEntry& entry) const
    {
        return sameCurrency(entry, note, rules_) && comparedAmount(note, entry, rules_) == entry.amount;
    }

    // Without a number it knows, the amount and the date must both fit: an
    // amount alone matches nothing. Gives the free notes that fit, nearest
    // the value date first.
    EntryMatch byAmount(const StatementEntry& entry, std::vector<std::size_t>& fitting) const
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
            if (claimed_[it->note] || !sameCurrency(entry, notes_[it->note], rules_))
                continue;
            if (notes_[it->note].held)
                held.push_back(it->note);
            else
                free.emplace_back(it->due > value ? it->due - value : value - it->due, it->note);
        }
        if (free.empty())
            return held.empty() ? EntryMatch{MatchKind::None, {}} : EntryMatch{MatchKind::OtherDocument, held};
        std::sort(free.begin(), free.end());
        for (const auto& [distance, note] : free)
            fitting.push_back(note);
        return {MatchKind::None, {}};
    }

    // A credit of several notes at once: the notes no entry has claimed, of
    // its currency, due within the window, none above its amount.
    void byLumpSum(const StatementEntry& entry, EntryMatch& match)
    {
        if (!entry.valueDate || entry.returned || entry.amount <= 0)
            return;
        const Day value{*entry.valueDate};
        const auto window = std::chrono::days{rules_.dateWindowDays};
        if (lumpBudget_ == 0) {
            match.searchStopped = true;
            return;
        }
        const std::vector<ByDue>& order = index_.byDue();
        std::vector<LumpCandidate> candidates;
        for (auto it = std::lower_bound(order.begin(), order.end(), ByDue{value - window, 0});
             it != order.end() && it->due <= value + window; ++it) {
            // Looking costs as well: a file of many credits that pay nothing
            // against a long list must not take ages.
            if (lumpBudget_ == 0) {
                match.searchStopped = true;
                return;
            }
            --lumpBudget_;
            const ListedNote& note = notes_[it->note];
            const Cents amount = comparedAmount(note, entry, rules_);
            if (!claimed_[it->note] && !note.held && amount > 0 && amount <= entry.amount
                && sameCurrency(entry, note, rules_))
                candidates.push_back({it->note, amount, it->due});
        }
        if (candidates.size() < 2)
            return;
        const std::size_t tried = std::min(candidates.size(), kMaxLumpCandidates);
        const std::size_t cost = (std::size_t{1} << (tried / 2)) + (std::size_t{1} << (tried - tried / 2));
        if (cost > lumpBudget_) {
            match.searchStopped = true;
            return;
        }
        lumpBudget_ -= cost;
        LumpSets sets = findLumpSets(std::move(candidates), entry.amount, value);
        match.searchStopped = sets.stopped;
        if (sets.found == 1)
            match = {MatchKind::Lump, std::move(sets.notes), sets.stopped};
        else if (sets.found > 1)
            match = {MatchKind::LumpAmbiguous, {}, sets.stopped};
    }

    std::span<const StatementEntry> entries_;
    std::span<const ListedNote> notes_;
    const MatchRules& rules_;
    NoteIndex index_;
    std::unordered_set<std::string_view> returnedNumbers_;
    // Named by some entry's number, or the probable match of one.
    std::vector<bool> claimed_;
    std::size_t lumpBudget_ = kLumpSearchBudget;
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

bool sameCurrency(const StatementEntry& entry, const ListedNote& note, const MatchRules& rules)
{
    const bool entryLocal = comparesLocalAmount(entry, rules);
    const bool noteLocal = note.currency.empty()
        || std::find(rules.localCurrencies.begin(), rules.localCurrencies.end(), note.currency)
            != rules.localCurrencies.end();
    if (entryLocal || noteLocal)
        return entryLocal == noteLocal;
    return note.currency == entry.currency || note.currency == kSomeForeignCurrency;
}

std::vector<EntryMatch> matchEntries(std::span<const StatementEntry> entries, std::span<const ListedNote> notes,
                                     const MatchRules& rules)
{
    return Matcher(entries, notes, rules).matchAll();
}

} // namespace nb::statement
