#pragma once

#include "data/dataset/field.h"
#include "data/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace nb::detail {

// How the stored (non-calculated) fields of a dataset sit in a packed row.
struct RowLayout {
    struct Slot {
        FieldType type = FieldType::Text;
        int size = 0;            // text: characters kept
        std::size_t number = 0;  // numbers: index among the numeric slots
        std::size_t text = 0;    // texts: index among the text slots
    };
    std::vector<Slot> slots;            // one per stored field
    std::vector<std::size_t> slotOfField; // field index -> slot, npos when calculated
    std::size_t numberCount = 0;
    std::size_t textCount = 0;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static RowLayout fromFields(const std::vector<FieldDef>& defs);
};

// One row as a single heap block: its id, a null bitmap, the numbers as 8
// bytes each, then every text as a length-prefixed run of UTF-8 bytes. Rows
// of a big result stay a few hundred bytes with one allocation each.
class PackedRow {
public:
    PackedRow() = default;
    static PackedRow pack(const RowLayout& layout, std::uint32_t id, const std::vector<Value>& bySlot);
    static PackedRow packParts(const RowLayout& layout, std::uint32_t id,
                               const std::vector<bool>& nulls,
                               const std::vector<std::int64_t>& integers,
                               const std::vector<double>& floats,
                               const std::vector<std::string>& texts);

    bool empty() const { return !bytes_; }
    std::uint32_t id() const;
    bool isNull(const RowLayout& layout, std::size_t slot) const;
    Value value(const RowLayout& layout, std::size_t slot) const;
    std::string_view text(const RowLayout& layout, std::size_t slot) const;
    std::vector<Value> unpack(const RowLayout& layout) const;

private:
    explicit PackedRow(std::unique_ptr<std::byte[]> bytes) : bytes_(std::move(bytes)) {}
    std::unique_ptr<std::byte[]> bytes_;
};

} // namespace nb::detail
