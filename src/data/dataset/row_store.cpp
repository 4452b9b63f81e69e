/*
 * Stores a dataset's rows compactly. RowLayout gives each stored field a slot. RowBuilder collects
 * one row's values against that layout and packs them into bytes taken from a RowArena, and
 * PackedRow reads them back by slot. Rows own no memory: they point into the arena's chunks and
 * are readable only until the arena is cleared. Numbers are kept as 8-byte bit patterns, texts as
 * a varint length followed by the bytes.
 */
#include "data/dataset/row_store.h"

#include "platform/text_encoding.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace nb::detail {

namespace {

constexpr std::size_t kIdBytes = sizeof(std::uint32_t);

// The bytes writeVarint needs for n, 7 bits per byte: 127 takes 1 byte, 300 takes 2.
std::size_t varintSize(std::size_t n)
{
    std::size_t bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

// Low 7 bits first, with the high bit set on every byte but the last; 300 is written as 0xAC 0x02.
std::byte* writeVarint(std::byte* out, std::size_t n)
{
    while (n >= 0x80) {
        *out++ = static_cast<std::byte>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *out++ = static_cast<std::byte>(n);
    return out;
}

// Reverses writeVarint and returns the position after the last byte read: 0xAC 0x02 gives 0x2C |
// (2 << 7) = 300.
const std::byte* readVarint(const std::byte* in, std::size_t& n)
{
    n = 0;
    int shift = 0;
    for (;;) {
        const auto b = std::to_integer<std::size_t>(*in++);
        n |= (b & 0x7F) << shift;
        if (!(b & 0x80))
            return in;
        shift += 7;
    }
}

} // namespace

RowLayout RowLayout::fromFields(const std::vector<FieldDef>& defs)
{
    RowLayout layout;
    for (const FieldDef& def : defs) {
        if (def.calculated) {
            layout.slotOfField.push_back(npos);
            continue;
        }
        Slot slot;
        slot.type = def.type;
        // A size of 0, meaning no limit, is kept as the largest size_t value.
        slot.size = def.size > 0 ? static_cast<std::size_t>(def.size) : static_cast<std::size_t>(-1);
        // Numbers and texts are counted separately, so fields Text, Integer, Text, Float get
        // indices 0, 0, 1, 1.
        slot.index = def.type == FieldType::Text ? layout.textCount++ : layout.numberCount++;
        // Slot numbers skip calculated fields; slotOfField turns a field index into one.
        layout.slotOfField.push_back(layout.slots.size());
        layout.slots.push_back(slot);
    }
    return layout;
}

namespace {

// Chunks grow from small (a handful of departments) to huge-page size (a
// hundred thousand headers), where one page fault maps 2 MiB instead of 4 KiB.
constexpr std::size_t kFirstChunk = 16 * 1024;
constexpr std::size_t kLargestChunk = 2 * 1024 * 1024;

} // namespace

RowArena::Chunk::Chunk(std::size_t size)
{
    // Every size except exactly kLargestChunk comes from malloc, larger ones included.
    if (size != kLargestChunk) {
        data_ = static_cast<std::byte*>(std::malloc(size));
        if (!data_)
            throw std::bad_alloc();
        return;
    }
    // Map twice the size and keep the aligned middle.
    const std::size_t span = 2 * kLargestChunk;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the next 2 MiB boundary. A mapping that starts 1 MiB past a boundary keeps the
    // 2 MiB after it and unmaps a 1 MiB head and a 1 MiB tail; mapping twice the size makes sure
    // an aligned chunk fits.
    const std::uintptr_t aligned = (start + kLargestChunk - 1) & ~(std::uintptr_t{kLargestChunk} - 1);
    const std::size_t head = aligned - start;
    const std::size_t tail = span - head - kLargestChunk;
    if (head > 0)
        munmap(raw, head);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + kLargestChunk), tail);
    data_ = reinterpret_cast<std::byte*>(aligned);
    mappedSize_ = kLargestChunk;
    madvise(data_, mappedSize_, MADV_HUGEPAGE); // only a hint
}

RowArena::Chunk::~Chunk()
{
    if (mappedSize_ > 0)
        munmap(data_, mappedSize_);
    else
        std::free(data_);
}

RowArena::Chunk::Chunk(Chunk&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mappedSize_(std::exchange(other.mappedSize_, 0))
{
}

RowArena::Chunk& RowArena::Chunk::operator=(Chunk&& other) noexcept
{
    if (this != &other) {
        // The old contents move into a temporary, which releases them when it goes out of scope.
        Chunk gone(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
    }
    return *this;
}

std::byte* RowArena::allocate(std::size_t size)
{
    if (size > left_) {
        // Chunk sizes go 16 KiB, 32 KiB and so on, doubling up to 2 MiB and then staying there.
        nextChunkSize_ = nextChunkSize_ == 0 ? kFirstChunk : std::min(2 * nextChunkSize_, kLargestChunk);
        // A row bigger than a chunk gets one of its own, leaving the current
        // chunk's free space for the rows after it.
        if (size > nextChunkSize_) {
            // next_ and left_ are left alone, so later small rows keep filling the current chunk.
            chunks_.emplace_back(size);
            return chunks_.back().data();
        }
        chunks_.emplace_back(nextChunkSize_);
        next_ = chunks_.back().data();
        // Whatever free space the previous chunk had is not used again; rows already in it stay
        // valid.
        left_ = nextChunkSize_;
    }
    std::byte* block = next_;
    next_ += size;
    left_ -= size;
    return block;
}

void RowArena::clear()
{
    // Every PackedRow built from this arena points into memory that is freed here.
    chunks_.clear();
    chunks_.shrink_to_fit();
    nextChunkSize_ = 0;
    next_ = nullptr;
    left_ = 0;
}

std::uint32_t PackedRow::id() const
{
    std::uint32_t id = 0;
    std::memcpy(&id, bytes_, kIdBytes);
    return id;
}

bool PackedRow::isNull(const RowLayout&, std::size_t slot) const
{
    // Bit slot % 8 of byte slot / 8 after the id; a set bit means null.
    const auto bits = std::to_integer<unsigned>(bytes_[kIdBytes + slot / 8]);
    return (bits >> (slot % 8)) & 1U;
}

std::string_view PackedRow::text(const RowLayout& layout, std::size_t slot) const
{
    // Texts follow the id, bitmap and numbers. Each earlier text is skipped by its length prefix
    // until the slot's text index is reached, so reading a later text takes longer.
    const std::byte* p = bytes_ + kIdBytes + layout.bitmapBytes() + 8 * layout.numberCount;
    std::size_t length = 0;
    for (std::size_t i = 0;; ++i) {
        p = readVarint(p, length);
        if (i == layout.slots[slot].index)
            return {reinterpret_cast<const char*>(p), length};
        p += length;
    }
}

std::int64_t PackedRow::integer(const RowLayout& layout, std::size_t slot) const
{
    std::int64_t n = 0;
    // memcpy because row sizes vary, so a number inside a row has no alignment to rely on.
    std::memcpy(&n, bytes_ + kIdBytes + layout.bitmapBytes() + 8 * layout.slots[slot].index, 8);
    return n;
}

double PackedRow::real(const RowLayout& layout, std::size_t slot) const
{
    double d = 0;
    std::memcpy(&d, bytes_ + kIdBytes + layout.bitmapBytes() + 8 * layout.slots[slot].index, 8);
    return d;
}

Value PackedRow::value(const RowLayout& layout, std::size_t slot) const
{
    if (isNull(layout, slot))
        return {};
    switch (layout.slots[slot].type) {
    case FieldType::Text:
        // Copies the text into a string, unlike text(), which returns a view into the arena.
        return std::string(text(layout, slot));
    case FieldType::Integer:
        return integer(layout, slot);
    case FieldType::Float:
        return real(layout, slot);
    }
    return {};
}

RowBuilder::RowBuilder(const RowLayout& layout)
    : layout_(layout), nulls_(layout.slots.size(), true), numbers_(layout.numberCount),
      texts_(layout.textCount), ownTexts_(layout.textCount)
{
}

void RowBuilder::clear()
{
    // Only the null flags are reset. Old numbers and texts remain but are never packed while their
    // slot is null.
    std::fill(nulls_.begin(), nulls_.end(), true);
}

void RowBuilder::setNull(std::size_t slot)
{
    nulls_[slot] = true;
}

void RowBuilder::setText(std::size_t slot, std::string_view text)
{
    const auto& s = layout_.slots[slot];
    // Cutting to size characters stores an over-long text short, and a text that is empty after
    // the cut marks the slot null.
    text = utf8Prefix(text, s.size);
    texts_[s.index] = text;
    nulls_[slot] = text.empty();
}

void RowBuilder::setInteger(std::size_t slot, std::int64_t value)
{
    numbers_[layout_.slots[slot].index] = std::bit_cast<std::uint64_t>(value);
    nulls_[slot] = false;
}

void RowBuilder::setFloat(std::size_t slot, double value)
{
    numbers_[layout_.slots[slot].index] = std::bit_cast<std::uint64_t>(value);
    nulls_[slot] = false;
}

void RowBuilder::set(std::size_t slot, const Value& value)
{
    if (const auto* s = std::get_if<std::string>(&value)) {
        // Copied into a string kept per text slot, so the view that setText stores stays valid
        // until this slot is set again or build() runs.
        std::string& own = ownTexts_[layout_.slots[slot].index];
        own = *s;
        setText(slot, own);
    }
    else if (const auto* n = std::get_if<std::int64_t>(&value))
        setInteger(slot, *n);
    else if (const auto* d = std::get_if<double>(&value))
        setFloat(slot, *d);
    else
        setNull(slot);
}

PackedRow RowBuilder::build(std::uint32_t id, RowArena& arena) const
{
    // The size is worked out first so that one allocation holds the row: two numbers and one text
    // "abc" take 4 for the id + 1 for the bitmap + 16 + 1 for the length + 3 = 25 bytes.
    std::size_t size = kIdBytes + layout_.bitmapBytes() + 8 * layout_.numberCount;
    for (std::size_t slot = 0; slot < layout_.slots.size(); ++slot) {
        const auto& s = layout_.slots[slot];
        if (s.type != FieldType::Text)
            continue;
        const std::size_t length = nulls_[slot] ? 0 : texts_[s.index].size();
        size += varintSize(length) + length;
    }

    std::byte* const bytes = arena.allocate(size);
    std::byte* p = bytes;
    std::memcpy(p, &id, kIdBytes);
    p += kIdBytes;
    std::memset(p, 0, layout_.bitmapBytes());
    for (std::size_t slot = 0; slot < nulls_.size(); ++slot)
        if (nulls_[slot])
            p[slot / 8] |= static_cast<std::byte>(1U << (slot % 8));
    p += layout_.bitmapBytes();

    for (std::size_t slot = 0; slot < layout_.slots.size(); ++slot) {
        const auto& s = layout_.slots[slot];
        if (s.type == FieldType::Text)
            continue;
        // A null number is written as zero bits, so every row has a number block of the same fixed
        // size.
        const std::uint64_t bits = nulls_[slot] ? 0 : numbers_[s.index];
        std::memcpy(p + 8 * s.index, &bits, 8);
    }
    p += 8 * layout_.numberCount;

    // Texts go in text order, which is field order among the text slots.
    for (std::size_t slot = 0; slot < layout_.slots.size(); ++slot) {
        const auto& s = layout_.slots[slot];
        if (s.type != FieldType::Text)
            continue;
        const std::string_view text = texts_[s.index];
        const std::size_t length = nulls_[slot] ? 0 : text.size();
        p = writeVarint(p, length);
        if (length > 0)
            std::memcpy(p, text.data(), length);
        p += length;
    }
    return PackedRow(bytes);
}

} // namespace nb::detail
