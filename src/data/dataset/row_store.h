#pragma once

#include "data/dataset/field.h"
#include "data/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nb::detail {

// Where the stored (non-calculated) fields of a dataset sit in a packed row.
struct RowLayout {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Slot {
        FieldType type = FieldType::Text;
        std::size_t size = 0;  // texts: characters kept
        std::size_t index = 0; // among the numbers, or among the texts
    };
    std::vector<Slot> slots;              // one per stored field, in field order
    std::vector<std::size_t> slotOfField; // npos for calculated fields
    std::size_t numberCount = 0;
    std::size_t textCount = 0;

    static RowLayout fromFields(const std::vector<FieldDef>& defs);
    std::size_t bitmapBytes() const { return (slots.size() + 7) / 8; }
};

// One row as a single heap block: its id, a null bitmap, the numbers as 8
// bytes each, then every text as a length-prefixed run of UTF-8 bytes. A big
// result costs one small allocation per row and no per-value overhead.
class PackedRow {
public:
    PackedRow() = default;

    bool empty() const { return !bytes_; }
    std::uint32_t id() const;
    bool isNull(const RowLayout& layout, std::size_t slot) const;
    std::string_view text(const RowLayout& layout, std::size_t slot) const;
    std::int64_t integer(const RowLayout& layout, std::size_t slot) const;
    double real(const RowLayout& layout, std::size_t slot) const;
    Value value(const RowLayout& layout, std::size_t slot) const;

private:
    friend class RowBuilder;
    explicit PackedRow(std::unique_ptr<std::byte[]> bytes) : bytes_(std::move(bytes)) {}
    std::unique_ptr<std::byte[]> bytes_;
};

// Collects the values of one row slot by slot, then packs them. Reused from
// row to row, so filling a big result allocates only the packed blocks.
class RowBuilder {
public:
    explicit RowBuilder(const RowLayout& layout);

    void clear();
    void setNull(std::size_t slot);
    // Text longer than the slot's size is cut to size characters; empty text
    // is null.
    void setText(std::size_t slot, std::string_view text);
    void setInteger(std::size_t slot, std::int64_t value);
    void setFloat(std::size_t slot, double value);
    // Any value, already of the slot's type.
    void set(std::size_t slot, const Value& value);

    PackedRow build(std::uint32_t id) const;

private:
    const RowLayout& layout_;
    std::vector<bool> nulls_;
    std::vector<std::uint64_t> numbers_; // bit patterns of int64 or double
    std::vector<std::string> texts_;
};

// The longest prefix of UTF-8 text holding at most maxChars characters.
std::string_view utf8Prefix(std::string_view text, std::size_t maxChars);

} // namespace nb::detail
