/*
 * Reads the values banks write into statement files: amounts in cents, dates, and account numbers
 * and currency codes in a form that compares. parseAmount and parseStatementDate each try a strict
 * fast reading first (plainAmount, isoDate) and fall back to a general reading. Both trim first,
 * removing ASCII white space and ideographic spaces from either end. Account numbers compare by
 * their digits.
 */
#include "statement/statement_values.h"

#include <algorithm>
#include <charconv>

namespace nb::statement {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole amounts up to this many digits stay well inside the range of Cents.
constexpr std::size_t kMaxWholeDigits = 15;

// One to four digits only, so from_chars cannot overflow an int and its result needs no check.
std::optional<int> number(std::string_view digits)
{
    if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// A plain amount, as camt files and most exports write it: whole digits,
// then at most two decimals. Nothing for any other form, which the full
// reading then takes; what it reads is what the full reading would.
std::optional<Cents> plainAmount(std::string_view text)
{
    std::size_t i = 0;
    Cents cents = 0;
    // The loop may run one digit past the limit, so a sixteenth whole digit makes i exceed
    // kMaxWholeDigits and the text goes to the full reading.
    for (; i < text.size() && i <= kMaxWholeDigits && isDigit(text[i]); ++i)
        cents = cents * 10 + (text[i] - '0');
    if (i == 0 || i > kMaxWholeDigits)
        return std::nullopt;
    cents *= 100;
    if (i == text.size())
        return cents;
    const std::size_t decimals = text.size() - i - 1;
    // After the whole digits only a point and one or two digits may follow: "1234.5" gives 123400
    // + 50 = 123450, while "12." or "1,234" return nothing here.
    if (text[i] != '.' || decimals == 0 || decimals > 2 || !isDigit(text[i + 1])
        || (decimals == 2 && !isDigit(text[i + 2])))
        return std::nullopt;
    cents += (text[i + 1] - '0') * 10;
    if (decimals == 2)
        cents += text[i + 2] - '0';
    return cents;
}

// An ISO date "2024-05-01", read without the general search for separators.
std::optional<std::chrono::year_month_day> isoDate(std::string_view text)
{
    // Only the shape is checked; the caller rejects an impossible date such as 2024-02-30 through
    // ok().
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int fields[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8}, ends[3] = {4, 7, 10};
    for (int f = 0; f < 3; ++f)
        for (std::size_t i = starts[f]; i < ends[f]; ++i) {
            if (!isDigit(text[i]))
                return std::nullopt;
            fields[f] = fields[f] * 10 + (text[i] - '0');
        }
    return std::chrono::year_month_day{std::chrono::year{fields[0]}, std::chrono::month(static_cast<unsigned>(fields[1])),
                                       std::chrono::day(static_cast<unsigned>(fields[2]))};
}

} // namespace

std::string_view trimmed(std::string_view text)
{
    // Loops until neither end changes, so mixed padding such as a blank, an ideographic space and
    // a blank again is all removed.
    for (;;) {
        if (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        else if (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        else if (text.starts_with(kIdeographicSpace))
            text.remove_prefix(kIdeographicSpace.size());
        else if (text.ends_with(kIdeographicSpace))
            text.remove_suffix(kIdeographicSpace.size());
        else
            return text;
    }
}

std::optional<Cents> parseAmount(std::string_view text)
{
    text = trimmed(text);
    if (const std::optional<Cents> plain = plainAmount(text))
        return plain;
    bool negative = false;
    // Parentheses go outside the sign, and the sign goes before the currency prefix:
    // "-NT$1,200.50" reads as -120050.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = trimmed(text.substr(1, text.size() - 2));
    }
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        // A minus flips the sign taken from the parentheses; a plus leaves it.
        negative = negative != (text.front() == '-');
        text = trimmed(text.substr(1));
    }
    for (std::string_view prefix : {"NT$", "$"})
        if (text.starts_with(prefix)) {
            text = trimmed(text.substr(prefix.size()));
            break;
        }
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // A bare point is refused; ".5" reads as 50 cents and "5." as 500.
    if (point != std::string_view::npos && fraction.empty() && whole.empty())
        return std::nullopt;

    Cents cents = 0;
    std::size_t wholeDigits = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const char c = whole[i];
        if (c == ',') {
            // A separator stands after a digit, with a group of three after it.
            const bool groupOfThree = i + 4 <= whole.size() && isDigit(whole[i + 1]) && isDigit(whole[i + 2])
                && isDigit(whole[i + 3]) && (i + 4 == whole.size() || whole[i + 4] == ',');
            // "1,234,567" passes; "1,23", ",123" and "12,3456" are refused.
            if (i == 0 || !isDigit(whole[i - 1]) || !groupOfThree)
                return std::nullopt;
            continue;
        }
        // Only digits count toward the limit, not commas.
        if (!isDigit(c) || ++wholeDigits > kMaxWholeDigits)
            return std::nullopt;
        cents = cents * 10 + (c - '0');
    }
    // Refuses a text with no digits at all, such as "$" or "-".
    if (wholeDigits == 0 && fraction.empty())
        return std::nullopt;
    cents *= 100;
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        const char c = fraction[i];
        if (!isDigit(c))
            return std::nullopt;
        // Decimals beyond the second must be zeros: "1.500" reads as 150, while "1.505" is
        // refused.
        if (i == 0)
            cents += (c - '0') * 10;
        else if (i == 1)
            cents += c - '0';
        else if (c != '0')
            return std::nullopt; // a fraction of a cent is no amount of money
    }
    return negative ? -cents : cents;
}

std::optional<std::chrono::year_month_day> parseStatementDate(std::string_view text)
{
    text = trimmed(text);
    if (const auto iso = isoDate(text))
        return iso->ok() ? iso : std::nullopt;
    // A time after the date ("2024-05-01T10:00:00", "2024/05/01 10:00", or
    // on a line of its own) is not needed.
    const std::size_t timeStart = text.find_first_of("T \t\r\n");
    if (timeStart != std::string_view::npos)
        text = text.substr(0, timeStart);
    std::optional<int> year, month, day;
    std::size_t yearDigits = 0;
    // Eight digits read as year, month and day: "20240501".
    if (text.size() == 8 && std::all_of(text.begin(), text.end(), isDigit)) {
        year = number(text.substr(0, 4));
        month = number(text.substr(4, 2));
        day = number(text.substr(6, 2));
        yearDigits = 4;
    } else {
        const std::size_t first = text.find_first_of("-/.");
        if (first == std::string_view::npos)
            return std::nullopt;
        const char separator = text[first];
        const std::size_t second = text.find(separator, first + 1);
        // The separator must appear exactly twice and be the same both times: "2024-05/01" is
        // refused.
        if (second == std::string_view::npos || text.find(separator, second + 1) != std::string_view::npos)
            return std::nullopt;
        yearDigits = first;
        year = number(text.substr(0, first));
        const std::string_view monthText = text.substr(first + 1, second - first - 1);
        const std::string_view dayText = text.substr(second + 1);
        // number accepts four digits, so month and day are held to two here.
        if (monthText.size() > 2 || dayText.size() > 2)
            return std::nullopt;
        month = number(monthText);
        day = number(dayText);
    }
    if (!year || !month || !day || yearDigits == 0)
        return std::nullopt;
    // Only the count of written digits decides: "0113" has four and stays year 113.
    if (yearDigits < 4)
        *year += 1911;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string upperAscii(std::string_view text)
{
    std::string upper(text);
    // Bytes outside a–z, those of multi-byte UTF-8 characters included, are left as they are.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

std::string digitsOf(std::string_view account)
{
    std::string digits;
    std::copy_if(account.begin(), account.end(), std::back_inserter(digits), isDigit);
    return digits;
}

bool sameAccount(std::string_view a, std::string_view b)
{
    const std::string digitsA = digitsOf(a);
    const std::string digitsB = digitsOf(b);
    // Where either side has no digits, the trimmed texts must match and not be empty, so two blank
    // accounts are never the same.
    if (digitsA.empty() || digitsB.empty())
        return !trimmed(a).empty() && trimmed(a) == trimmed(b);
    return digitsA == digitsB;
}

void noteAccount(std::vector<std::string>& accounts, std::string_view account)
{
    account = trimmed(account);
    // Duplicates are judged on the trimmed text, not on digits: "012-345" and "012345" are both
    // kept.
    if (account.empty() || std::find(accounts.begin(), accounts.end(), account) != accounts.end())
        return;
    accounts.emplace_back(account);
}

} // namespace nb::statement
