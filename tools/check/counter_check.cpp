/*
 * Compares each date's document counter with the document numbers the books hold. highestPerDate
 * scans every stored number, of headers and of headerless lines. Those all digits and at least
 * twelve long yield the first eight digits as the date and the rest as the sequence, and the
 * highest sequence per date is kept. checkCounters turns each counter's date into the same eight
 * digits through formatDocumentNumber and reports a counter whose next sequence is not above the
 * highest stored. It then reports every date with stored numbers but no counter row.
 */
#include "check/counter_check.h"

#include "notebatch/numbering.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>

namespace nb::check {

namespace {

constexpr std::size_t kDateDigits = 8;

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Highest {
    std::int64_t sequence = 0;
    std::string number;
};

// The highest stored sequence of each date, by the date's eight digits.
std::map<std::string, Highest> highestPerDate(const DocumentBook& documents)
{
    std::map<std::string, Highest> highest;
    documents.forEachNumber([&](const std::string& number) {
        // The digits after the date; the min keeps substr in range for a number shorter than
        // eight.
        const std::string_view digits = std::string_view(number).substr(std::min(number.size(), kDateDigits));
        // "202403150042" gives date "20240315" and sequence 42. Shorter or non-digit numbers are
        // skipped, and more than 18 sequence digits could overflow the 64-bit sequence.
        if (number.size() < kDateDigits + 4 || !allDigits(number) || digits.size() > 18)
            return;
        std::int64_t sequence = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
        // A sequence of zero, as in "202403150000", is never handed out by a counter and is
        // ignored.
        if (sequence < 1)
            return;
        Highest& date = highest[number.substr(0, kDateDigits)];
        if (sequence > date.sequence)
            date = {sequence, number};
    });
    return highest;
}

// The eight digits a counter's date gives its documents' numbers, as the
// numbering makes them; nothing for a text that is no date.
std::optional<std::string> numberPrefix(const std::string& date)
{
    try {
        // Sequence 0 is formatted only for its date prefix; a date the numbering rejects throws
        // invalid_argument and yields nothing.
        const std::string number = formatDocumentNumber(date, 0);
        const std::string prefix = number.substr(0, kDateDigits);
        if (allDigits(prefix))
            return prefix;
    } catch (const std::invalid_argument&) {
    }
    return std::nullopt;
}

std::string dateOf(const std::string& prefix)
{
    // "20240315" reads as "2024/03/15".
    return prefix.substr(0, 4) + "/" + prefix.substr(4, 2) + "/" + prefix.substr(6, 2);
}

} // namespace

void checkCounters(const std::vector<CounterRow>& counters, const DocumentBook& documents, CheckReport& report)
{
    const std::map<std::string, Highest> highest = highestPerDate(documents);
    std::set<std::string> counted;
    for (const CounterRow& counter : counters) {
        const std::optional<std::string> prefix = numberPrefix(counter.date);
        if (!prefix)
            continue;
        counted.insert(*prefix);
        const auto stored = highest.find(*prefix);
        // A counter left empty or below 1 starts again at 1.
        const std::int64_t next = std::max<std::int64_t>(counter.nextSequence.value_or(0), 1);
        if (stored == highest.end() || stored->second.sequence < next)
            continue;
        report.add(FindingKind::CounterBehind, counter.date,
                   "the counter of " + counter.date + " hands out number "
                       + formatDocumentNumber(counter.date, static_cast<int>(next)) + " next, but document "
                       + stored->second.number + " is stored: new documents of that date would collide");
    }
    // Dates whose stored numbers no parsed counter row covers; counters whose date gave no prefix
    // cover nothing.
    for (const auto& [prefix, stored] : highest) {
        if (counted.contains(prefix))
            continue;
        report.add(FindingKind::CounterBehind, dateOf(prefix),
                   "no counter row for " + dateOf(prefix) + ", where document " + stored.number
                       + " is stored: the next new document of that date would be numbered " + prefix
                       + "0001 and collide");
    }
}

} // namespace nb::check
