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

// Owns the memory of packed rows: large chunks carved in sequence, released
// all at once. Rows of a big result then cost no allocation of their own and
// no allocator overhead; a row replaced or removed keeps its bytes until the
// arena is cleared, which happens whenever all rows are dropped.
class RowArena {
public:
    std::byte* allocate(std::size_t size);
    void clear();

private:
    // Small chunks come from the heap; the largest are mapped at huge-page
    // alignment so that one page fault maps 2 MiB rather than 4 KiB.
    class Chunk {
    public:
        explicit Chunk(std::size_t size);
        ~Chunk();
        Chunk(Chunk&& other) noexcept;
        Chunk& operator=(Chunk&& other) noexcept;
        std::byte* data() const { return data_; }

    private:
        std::byte* data_ = nullptr;
        std::size_t mappedSize_ = 0; // 0: from the heap
    };

    std::vector<Chunk> chunks_;
    std::size_t nextChunkSize_ = 0;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
};

// One row packed into arena memory: its id, a null bitmap, the numbers as 8
// bytes each, then every text as a length-prefixed run of UTF-8 bytes. A
// default row is the empty stand-in for a record being inserted.
class PackedRow {
public:
    PackedRow() = default;

    bool empty() const { return bytes_ == nullptr; }
    std::uint32_t id() const;
    bool isNull(const RowLayout& layout, std::size_t slot) const;
    std::string_view text(const RowLayout& layout, std::size_t slot) const;
    std::int64_t integer(const RowLayout& layout, std::size_t slot) const;
    double real(const RowLayout& layout, std::size_t slot) const;
    Value value(const RowLayout& layout, std::size_t slot) const;

private:
    friend class RowBuilder;
    explicit PackedRow(const std::byte* bytes) : bytes_(bytes) {}
    const std::byte* bytes_ = nullptr;
};

// Collects the values of one row slot by slot, then packs them. Reused from
// row to row, so filling a big result allocates only the packed blocks.
class RowBuilder {
public:
    explicit RowBuilder(const RowLayout& layout);

    void clear();
    void setNull(std::size_t slot);
    // Text longer than the slot's size is cut to size characters; empty text
    // is null. The text is borrowed, not copied: it must stay readable until
    // build(), which copies the whole row once.
    void setText(std::size_t slot, std::string_view text);
    void setInteger(std::size_t slot, std::int64_t value);
    void setFloat(std::size_t slot, double value);
    // Any value, already of the slot's type; text is copied.
    void set(std::size_t slot, const Value& value);

    PackedRow build(std::uint32_t id, RowArena& arena) const;

private:
    const RowLayout& layout_;
    std::vector<bool> nulls_;
    std::vector<std::uint64_t> numbers_; // bit patterns of int64 or double
    std::vector<std::string_view> texts_;
    std::vector<std::string> ownTexts_; // backing for texts given by value
};

// The rows of one fetch with the memory they live in.
struct RowSet {
    RowArena arena;
    std::vector<PackedRow> rows;
};

} // namespace nb::detail
