/*
 * Converts between the Value variant and text or numbers. Text is parsed strictly after trimming,
 * and floating point is written with up to 15 significant digits. Each failed conversion raises
 * ConversionError, quoting the value through shownValue or formatFloat.
 */
#include "data/value.h"

#include "platform/shown_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nb {

namespace {

std::string trimmed(const std::string& text)
{
    // Only spaces and tabs are trimmed. All-blank text becomes empty, and the parsers refuse it.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string formatFloat(double d)
{
    if (std::isnan(d))
        return "NAN";
    if (std::isinf(d))
        return d > 0 ? "INF" : "-INF";
    char buf[40];
    // %.15g gives at most 15 significant digits, so 0.1 prints as "0.1", not its full binary
    // expansion. It switches to exponent form for large or tiny magnitudes, e.g. 1e16 gives
    // "1e+16".
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s = buf;
    // Negative zero prints as plain 0.
    if (s == "-0")
        s = "0";
    return s;
}

double parseFloat(const std::string& text)
{
    const std::string t = trimmed(text);
    double d = 0;
    const auto* end = t.data() + t.size();
    // from_chars accepts no leading '+', so "+1.5" is refused here while parseInteger takes "+15".
    const auto [ptr, ec] = std::from_chars(t.data(), end, d);
    if (t.empty() || ec != std::errc() || ptr != end)
        throw ConversionError("'" + shownValue(text) + "' is not a valid floating point value");
    return d;
}

std::int64_t parseInteger(const std::string& text)
{
    const std::string t = trimmed(text);
    std::int64_t n = 0;
    const auto* end = t.data() + t.size();
    const char* begin = t.data();
    // from_chars takes no '+', so one is skipped by hand; a '-' is left for from_chars.
    if (!t.empty() && t.front() == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, n);
    // ptr != end rejects trailing text such as "12abc"; a number outside int64 sets ec.
    if (t.empty() || ec != std::errc() || ptr != end)
        throw ConversionError("'" + shownValue(text) + "' is not a valid integer value");
    return n;
}

std::string valueToText(const Value& v)
{
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(double d) const { return formatFloat(d); }
    };
    return std::visit(Visitor{}, v);
}

double valueToDouble(const Value& v)
{
    struct Visitor {
        double operator()(std::monostate) const { return 0; }
        double operator()(const std::string& s) const { return parseFloat(s); }
        double operator()(std::int64_t n) const { return static_cast<double>(n); }
        double operator()(double d) const { return d; }
    };
    return std::visit(Visitor{}, v);
}

std::int64_t valueToInteger(const Value& v)
{
    struct Visitor {
        std::int64_t operator()(std::monostate) const { return 0; }
        std::int64_t operator()(const std::string& s) const { return parseInteger(s); }
        std::int64_t operator()(std::int64_t n) const { return n; }
        std::int64_t operator()(double d) const
        {
            // 9.2e18 lies below the int64 maximum of about 9.22e18, so llround cannot overflow.
            // Halves round away from zero, e.g. 2.5 gives 3 and -2.5 gives -3.
            if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18)
                throw ConversionError("'" + formatFloat(d) + "' is not a valid integer value");
            return static_cast<std::int64_t>(std::llround(d));
        }
    };
    return std::visit(Visitor{}, v);
}

} // namespace nb
