/*
 * Reads the rights file into CDS_Power and answers one form's right for one operation column. A
 * stored value becomes an int only when it is exactly a whole number within int's range. An unread
 * file or a missing form row gives 0, and any other value raises DataError naming the file, form,
 * column and value.
 */
#include "forms/operation_rights.h"

#include "data/datapacket_loader.h"
#include "data/value.h"
#include "platform/shown_value.h"

#include <cmath>
#include <limits>
#include <optional>

namespace nb {

namespace {

// A 64-bit number outside int's range gives nothing, so 4294967297 is refused rather than cut to
// 1.
std::optional<int> fittingInt(std::int64_t n)
{
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(n);
}

// A right as a whole number; nothing for anything else, which must not be
// rounded or cut into a grant ("1.4", 4294967297).
std::optional<int> wholeRight(const Value& value)
{
    // An empty cell counts as 0, a right not granted.
    if (isNull(value))
        return 0;
    if (const auto* n = std::get_if<std::int64_t>(&value))
        return fittingInt(*n);
    if (const auto* d = std::get_if<double>(&value)) {
        // Non-finite and fractional doubles are refused, so 1.4 fails the trunc test. The 1e18
        // bound keeps the cast to int64 within range.
        if (!std::isfinite(*d) || std::trunc(*d) != *d || std::abs(*d) > 1e18)
            return std::nullopt;
        return fittingInt(static_cast<std::int64_t>(*d));
    }
    try {
        return fittingInt(valueToInteger(value));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

} // namespace

OperationRights::OperationRights() : CDS_Power("CDS_Power") {}

void OperationRights::load(const std::string& path)
{
    path_ = path;
    loadDataPacketInto(CDS_Power, path);
}

int OperationRights::CheckRight(std::string_view formName, std::string_view column) const
{
    // Every right is refused; why was said when the file could not be read.
    if (!loaded())
        return 0;
    const Field& nameField = CDS_Power.fieldByName("Form_name");
    // Only the first row whose Form_name matches counts. The column is looked up only once a row
    // matches.
    for (std::size_t row = 0; row < CDS_Power.recordCount(); ++row) {
        if (CDS_Power.textAt(row, nameField.index()) != formName)
            continue;
        const Field& right = CDS_Power.fieldByName(column);
        const Value& value = CDS_Power.valueAt(row, right.index());
        if (const std::optional<int> whole = wholeRight(value))
            return *whole;
        throw DataError(CDS_Power.name() + ": \"" + path_ + "\", " + std::string(formName) + " "
                        + std::string(column) + ": '" + shownValue(valueToText(value))
                        + "' is not a whole number, so the right is refused");
    }
    return 0;
}

} // namespace nb
