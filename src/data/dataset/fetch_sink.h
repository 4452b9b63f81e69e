#pragma once

#include "data/dataset/provider.h"
#include "data/dataset/row_store.h"
#include "platform/ascii_names.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nb::detail {

// Packs the rows of one fetch as they stream in, into the arena given: a new
// one for a set read afresh, the set's own for a packet added to it. Columns
// are matched to the dataset's stored fields by name without regard to case;
// columns without a field are skipped, fields without a column stay null.
class FetchSink final : public RowSink {
public:
    FetchSink(const RowLayout& layout, const std::vector<FieldDef>& defs, std::uint32_t& nextRowId,
              RowArena& arena);

    void columns(const std::vector<std::string>& names) override;
    void beginRow() override;
    void setNull(std::size_t column) override;
    void setText(std::size_t column, std::string_view text) override;
    void setInteger(std::size_t column, std::int64_t value) override;
    void setFloat(std::size_t column, double value) override;
    void endRow() override;

    std::vector<PackedRow> takeRows() { return std::move(rows_); }

private:
    std::size_t slotOf(std::size_t column) const
    {
        return column < slotOfColumn_.size() ? slotOfColumn_[column] : RowLayout::npos;
    }

    const RowLayout& layout_;
    const std::vector<FieldDef>& defs_;
    std::uint32_t& nextRowId_;
    std::vector<std::size_t> slotOfColumn_;
    std::vector<std::size_t> fieldOfSlot_;
    RowBuilder builder_;
    RowArena& arena_;
    std::vector<PackedRow> rows_;
};

using nb::sameName;

} // namespace nb::detail
