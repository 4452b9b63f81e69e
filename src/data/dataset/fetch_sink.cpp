/*
 * Receives the rows a provider streams and packs each one into the arena given, in the dataset's
 * slot layout. The constructor lists the field behind each slot. columns() then maps each result
 * column to a slot by name. Each row runs beginRow, the set calls, then endRow, and takeRows hands
 * over what was packed.
 */
#include "data/dataset/fetch_sink.h"

#include "data/dataset/field_value.h"

#include <algorithm>

namespace nb::detail {

FetchSink::FetchSink(const RowLayout& layout, const std::vector<FieldDef>& defs, std::uint32_t& nextRowId,
                     RowArena& arena)
    : layout_(layout), defs_(defs), nextRowId_(nextRowId), builder_(layout), arena_(arena)
{
    // Slots follow field order with calculated fields skipped, so fields A (calculated), B, C give
    // fieldOfSlot_ = {1, 2}.
    for (std::size_t field = 0; field < defs.size(); ++field)
        if (layout.slotOfField[field] != RowLayout::npos)
            fieldOfSlot_.push_back(field);
}

void FetchSink::columns(const std::vector<std::string>& names)
{
    slotOfColumn_.assign(names.size(), RowLayout::npos);
    for (std::size_t column = 0; column < names.size(); ++column) {
        for (std::size_t slot = 0; slot < fieldOfSlot_.size(); ++slot) {
            if (sameName(names[column], defs_[fieldOfSlot_[slot]].name)) {
                // The first matching slot wins. A column matching none stays npos, and the set
                // calls then drop its values.
                slotOfColumn_[column] = slot;
                break;
            }
        }
    }
}

void FetchSink::beginRow()
{
    // Every slot starts null again, so a field with no column in the result stays null in each
    // row.
    builder_.clear();
}

void FetchSink::setNull(std::size_t column)
{
    if (const auto slot = slotOf(column); slot != RowLayout::npos)
        builder_.setNull(slot);
}

void FetchSink::setText(std::size_t column, std::string_view text)
{
    const auto slot = slotOf(column);
    if (slot == RowLayout::npos)
        return;
    // Text for a text slot is borrowed as is. For a number slot it goes through toFieldValue,
    // which can throw ConversionError.
    if (layout_.slots[slot].type == FieldType::Text)
        builder_.setText(slot, text);
    else
        builder_.set(slot, toFieldValue(defs_[fieldOfSlot_[slot]], std::string(text)));
}

void FetchSink::setInteger(std::size_t column, std::int64_t value)
{
    const auto slot = slotOf(column);
    if (slot == RowLayout::npos)
        return;
    if (layout_.slots[slot].type == FieldType::Float)
        builder_.setFloat(slot, static_cast<double>(value));
    else
        builder_.set(slot, toFieldValue(defs_[fieldOfSlot_[slot]], value));
}

void FetchSink::setFloat(std::size_t column, double value)
{
    const auto slot = slotOf(column);
    if (slot == RowLayout::npos)
        return;
    if (layout_.slots[slot].type == FieldType::Float)
        builder_.setFloat(slot, value);
    else
        builder_.set(slot, toFieldValue(defs_[fieldOfSlot_[slot]], value));
}

void FetchSink::endRow()
{
    // The counter is shared with the dataset and keeps counting after this fetch, so rows added by
    // later packets get higher ids.
    rows_.push_back(builder_.build(nextRowId_++, arena_));
}

} // namespace nb::detail
