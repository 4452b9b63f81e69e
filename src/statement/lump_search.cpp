/*
 * Finds the sets of two or more candidate notes whose amounts add up exactly to one credit.
 * findLumpSets first groups the candidates by due day and takes a day whose notes add up. Only
 * when no day does, it keeps the candidates due nearest the value date and hands them to
 * searchSubsets. That search splits them into two halves, lists every subset sum of each, and
 * pairs each low sum with the high sums that make up the rest. Both paths stop at the second set
 * and report found as 2 with no notes.
 */
#include "statement/lump_search.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace nb::statement {

namespace {

using Mask = std::uint32_t;

struct Sum {
    Cents cents;
    Mask members;
    bool operator<(const Sum& other) const
    {
        // Ordered by amount, then by member bits, so all sums of one amount lie together and
        // Sum{rest, 0} sorts first among them.
        return cents != other.cents ? cents < other.cents : members < other.members;
    }
};

// Every subset's sum of the candidates [first, first + count).
std::vector<Sum> subsetSums(const std::vector<LumpCandidate>& candidates, std::size_t first, std::size_t count)
{
    std::vector<Sum> sums{{0, 0}};
    sums.reserve(std::size_t{1} << count);
    // Each candidate doubles the list: every sum so far is copied with the candidate's amount
    // added and its bit i set. Amounts 3 and 5 give 0 {}, 3 {0}, 5 {1}, 8 {0,1}.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t before = sums.size();
        for (std::size_t j = 0; j < before; ++j)
            sums.push_back({sums[j].cents + candidates[first + i].amount, sums[j].members | (Mask{1} << i)});
    }
    return sums;
}

int bitCount(Mask mask) { return __builtin_popcount(mask); }

// Meet in the middle: every sum of the first half beside the sum of the
// second half that makes up the rest. Stops at the second set.
LumpSets searchSubsets(const std::vector<LumpCandidate>& candidates, Cents amount)
{
    const std::size_t lowCount = candidates.size() / 2;
    const std::size_t highCount = candidates.size() - lowCount;
    const std::vector<Sum> low = subsetSums(candidates, 0, lowCount);
    std::vector<Sum> high = subsetSums(candidates, lowCount, highCount);
    std::sort(high.begin(), high.end());
    LumpSets result;
    for (const Sum& part : low) {
        const Cents rest = amount - part.cents;
        if (rest < 0)
            continue;
        auto it = std::lower_bound(high.begin(), high.end(), Sum{rest, 0});
        for (; it != high.end() && it->cents == rest; ++it) {
            // A single note equal to the amount is no lump, and neither is the empty set.
            if (bitCount(part.members) + bitCount(it->members) < 2)
                continue;
            if (++result.found > 1) {
                result.notes.clear();
                return result;
            }
            for (std::size_t i = 0; i < lowCount; ++i)
                if (part.members & (Mask{1} << i))
                    result.notes.push_back(candidates[i].note);
            for (std::size_t i = 0; i < highCount; ++i)
                if (it->members & (Mask{1} << i))
                    result.notes.push_back(candidates[lowCount + i].note);
        }
    }
    return result;
}

} // namespace

LumpSets findLumpSets(std::vector<LumpCandidate> candidates, Cents amount, std::chrono::sys_days value)
{
    LumpSets result;
    std::map<std::chrono::sys_days, std::pair<Cents, std::vector<std::size_t>>> days;
    for (const LumpCandidate& candidate : candidates) {
        auto& [sum, notes] = days[candidate.due];
        // Held at one past the amount once over it, so that no day's sum overflows.
        sum = std::min(sum + candidate.amount, amount + 1);
        notes.push_back(candidate.note);
    }
    for (auto& [day, sumAndNotes] : days) {
        auto& [sum, notes] = sumAndNotes;
        // A day counts only with exactly the amount and at least two notes; a capped sum of amount
        // + 1 never matches.
        if (sum != amount || notes.size() < 2)
            continue;
        if (++result.found > 1) {
            result.notes.clear();
            return result;
        }
        result.notes = notes;
    }
    if (result.found)
        return result;

    // Stable, so notes equally far from the value date keep their incoming order, and the
    // truncation below keeps the nearest ones.
    const auto distance = [value](const LumpCandidate& c) { return c.due > value ? c.due - value : value - c.due; };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const LumpCandidate& a, const LumpCandidate& b) { return distance(a) < distance(b); });
    const bool stopped = candidates.size() > kMaxLumpCandidates;
    if (stopped)
        candidates.resize(kMaxLumpCandidates);
    result = searchSubsets(candidates, amount);
    result.stopped = stopped;
    // Only the subset search's set is sorted by note index; a day's set keeps the candidates'
    // order.
    std::sort(result.notes.begin(), result.notes.end());
    return result;
}

} // namespace nb::statement
