#pragma once

#include <string_view>

namespace nb {

class DataSet;

// Two rules read a line's mark (CHECKED), and they differ on purpose:
// counting (the totals, the save, the voucher, the print) takes any mark that
// begins with "T", so that lines other programs stored as "True" still
// count as they always have; the tick drawn in the grid, and the toggle
// that flips it, compare the whole text with "T".
inline bool countsAsMarked(std::string_view mark)
{
    return !mark.empty() && mark.front() == 'T';
}
inline bool showsAsTicked(std::string_view mark)
{
    return mark == "T";
}
// The counting rule as the database reads stored lines.
inline constexpr const char* kStoredMarkCondition = "CHECKED starting with 'T'";

// The header totals over the marked lines: how many, their face amount and
// their amount in local currency, each amount counted to the cent and summed
// exactly. Nothing happens without lines; otherwise the header is put into
// edit state and the three totals written.
void RecalcTotals(DataSet& lines, DataSet& header);

// Flips the current line's mark: "T" becomes "F", anything else "T", and
// posts the line. A list without lines is left alone.
void toggleMark(DataSet& lines);

} // namespace nb
