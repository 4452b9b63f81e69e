#pragma once

namespace nb {

class DataSet;

// The header totals over the marked lines: how many, their face amount and
// their amount in local currency, each amount counted to the cent and summed
// exactly. Nothing happens without lines; otherwise the header is put into
// edit state and the three totals written.
void RecalcTotals(DataSet& lines, DataSet& header);

// Flips the current line's mark: "T" becomes "F", anything else "T", and
// posts the line. A list without lines is left alone.
void toggleMark(DataSet& lines);

} // namespace nb
