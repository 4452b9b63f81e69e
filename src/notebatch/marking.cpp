#include "notebatch/marking.h"

#include "data/dataset/dataset.h"
#include "data/money.h"

namespace nb {

void RecalcTotals(DataSet& lines, DataSet& header)
{
    if (lines.isEmpty())
        return;
    const std::size_t checked = lines.fieldByName("CHECKED").index();
    const std::size_t amountField = lines.fieldByName("AMOUNT").index();
    const std::size_t localField = lines.fieldByName("CURRAMT").index();
    int count = 0;
    Cents amount = 0;
    Cents local = 0;
    // Reading the rows in place keeps the cursor, and so the grid, where it is.
    // Each amount counts to the cent, as the voucher books it.
    for (std::size_t row = 0; row < lines.recordCount(); ++row) {
        if (!countsAsMarked(lines.textAt(row, checked)))
            continue;
        amount = addCents(amount, toCents(valueToDouble(lines.valueAt(row, amountField))));
        local = addCents(local, toCents(valueToDouble(lines.valueAt(row, localField))));
        ++count;
    }
    header.edit();
    header.fieldByName("TOTAL_COUNT").setAsFloat(count);
    header.fieldByName("TOTAL_AMOUNT").setAsFloat(fromCents(amount));
    header.fieldByName("TOTAL_CURRAMT").setAsFloat(fromCents(local));
}

void toggleMark(DataSet& lines)
{
    if (lines.isEmpty())
        return;
    lines.edit();
    Field& mark = lines.fieldByName("CHECKED");
    mark.setAsString(showsAsTicked(mark.asString()) ? "F" : "T");
    lines.post();
}

} // namespace nb
