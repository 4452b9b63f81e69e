#include "data/dataset/row_store.h"

#include <bit>
#include <cstring>

namespace nb::detail {

namespace {

constexpr std::size_t kIdBytes = sizeof(std::uint32_t);

std::size_t varintSize(std::size_t n)
{
    std::size_t bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

std::byte* writeVarint(std::byte* out, std::size_t n)
{
    while (n >= 0x80) {
        *out++ = static_cast<std::byte>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *out++ = static_cast<std::byte>(n);
    return out;
}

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

std::string_view utf8Prefix(std::string_view text, std::size_t maxChars)
{
    // A text with no more bytes than allowed characters cannot be too long.
    if (text.size() <= maxChars)
        return text;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) {
            if (chars == maxChars)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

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
        slot.size = def.size > 0 ? static_cast<std::size_t>(def.size) : static_cast<std::size_t>(-1);
        slot.index = def.type == FieldType::Text ? layout.textCount++ : layout.numberCount++;
        layout.slotOfField.push_back(layout.slots.size());
        layout.slots.push_back(slot);
    }
    return layout;
}

std::uint32_t PackedRow::id() const
{
    std::uint32_t id = 0;
    std::memcpy(&id, bytes_.get(), kIdBytes);
    return id;
}

bool PackedRow::isNull(const RowLayout&, std::size_t slot) const
{
    const auto bits = std::to_integer<unsigned>(bytes_[kIdBytes + slot / 8]);
    return (bits >> (slot % 8)) & 1U;
}

std::string_view PackedRow::text(const RowLayout& layout, std::size_t slot) const
{
    const std::byte* p = bytes_.get() + kIdBytes + layout.bitmapBytes() + 8 * layout.numberCount;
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
    std::memcpy(&n, bytes_.get() + kIdBytes + layout.bitmapBytes() + 8 * layout.slots[slot].index, 8);
    return n;
}

double PackedRow::real(const RowLayout& layout, std::size_t slot) const
{
    double d = 0;
    std::memcpy(&d, bytes_.get() + kIdBytes + layout.bitmapBytes() + 8 * layout.slots[slot].index, 8);
    return d;
}

Value PackedRow::value(const RowLayout& layout, std::size_t slot) const
{
    if (isNull(layout, slot))
        return {};
    switch (layout.slots[slot].type) {
    case FieldType::Text:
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
      texts_(layout.textCount)
{
}

void RowBuilder::clear()
{
    std::fill(nulls_.begin(), nulls_.end(), true);
}

void RowBuilder::setNull(std::size_t slot)
{
    nulls_[slot] = true;
}

void RowBuilder::setText(std::size_t slot, std::string_view text)
{
    const auto& s = layout_.slots[slot];
    text = utf8Prefix(text, s.size);
    texts_[s.index].assign(text);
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
    if (const auto* s = std::get_if<std::string>(&value))
        setText(slot, *s);
    else if (const auto* n = std::get_if<std::int64_t>(&value))
        setInteger(slot, *n);
    else if (const auto* d = std::get_if<double>(&value))
        setFloat(slot, *d);
    else
        setNull(slot);
}

PackedRow RowBuilder::build(std::uint32_t id) const
{
    std::size_t size = kIdBytes + layout_.bitmapBytes() + 8 * layout_.numberCount;
    for (std::size_t slot = 0; slot < layout_.slots.size(); ++slot) {
        const auto& s = layout_.slots[slot];
        if (s.type != FieldType::Text)
            continue;
        const std::size_t length = nulls_[slot] ? 0 : texts_[s.index].size();
        size += varintSize(length) + length;
    }

    auto bytes = std::make_unique_for_overwrite<std::byte[]>(size);
    std::byte* p = bytes.get();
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
        const std::uint64_t bits = nulls_[slot] ? 0 : numbers_[s.index];
        std::memcpy(p + 8 * s.index, &bits, 8);
    }
    p += 8 * layout_.numberCount;

    // Texts go in text order, which is field order among the text slots.
    for (std::size_t slot = 0; slot < layout_.slots.size(); ++slot) {
        const auto& s = layout_.slots[slot];
        if (s.type != FieldType::Text)
            continue;
        const std::string& text = texts_[s.index];
        const std::size_t length = nulls_[slot] ? 0 : text.size();
        p = writeVarint(p, length);
        std::memcpy(p, text.data(), length);
        p += length;
    }
    return PackedRow(std::move(bytes));
}

} // namespace nb::detail
