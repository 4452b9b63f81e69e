/*
 * Records a stored document as the window read it, so that a later save can see whether it changed
 * meanwhile. The header is kept value by value. Each line is hashed over its stored fields with
 * FNV-1a, then mixed, and the lines' hashes are summed with their count. Because addition ignores
 * order, the same rows read in a different order give the same digest.
 */
#include "notebatch/loaded_document.h"

#include "data/dataset/dataset.h"

#include <bit>
#include <type_traits>

namespace nb {

namespace {

// FNV-1a over the bytes of each value, with its kind and length, so that
// ("ab", "c") and ("a", "bc") differ.
class RowHash {
public:
    void add(const Value& value)
    {
        // The kind comes first, so an integer 1 and a double 1.0 hash differently.
        addByte(static_cast<unsigned char>(value.index()));
        std::visit(
            [this](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    addWord(v.size());
                    for (char c : v)
                        addByte(static_cast<unsigned char>(c));
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    addWord(static_cast<std::uint64_t>(v));
                } else if constexpr (std::is_same_v<T, double>) {
                    // Hashing the bit pattern makes 0.0 and -0.0 differ.
                    addWord(std::bit_cast<std::uint64_t>(v));
                }
            },
            value);
    }

    // Mixed once more, so that summing the rows' hashes keeps their bits apart.
    std::uint64_t finish() const
    {
        std::uint64_t z = hash_ + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    void addByte(unsigned char byte)
    {
        hash_ ^= byte;
        hash_ *= 0x100000001b3ULL;
    }
    void addWord(std::uint64_t word)
    {
        // Bytes go low to high on every platform, so the hash does not depend on byte order.
        for (int shift = 0; shift < 64; shift += 8)
            addByte(static_cast<unsigned char>(word >> shift));
    }

    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

std::vector<std::size_t> storedFieldIndexes(const DataSet& dataSet)
{
    std::vector<std::size_t> indexes;
    // Calculated fields such as the lines' RECID, set from the record number, are left out so that
    // a row's place does not change its hash.
    for (const Field* field : dataSet.fields())
        if (!field->calculated())
            indexes.push_back(field->index());
    return indexes;
}

} // namespace

RowsDigest digestRows(const DataSet& rows)
{
    RowsDigest digest;
    // A closed set gives count 0 and sum 0, the same as an open set without rows.
    if (!rows.active())
        return digest;
    const std::vector<std::size_t> fields = storedFieldIndexes(rows);
    for (std::size_t row = 0; row < rows.recordCount(); ++row) {
        RowHash hash;
        for (std::size_t field : fields)
            hash.add(rows.valueAt(row, field));
        // The sum wraps modulo 2^64; wrapping keeps it order-free.
        digest.sum += hash.finish();
        ++digest.count;
    }
    return digest;
}

std::vector<Value> storedValues(const DataSet& dataSet)
{
    std::vector<Value> values;
    if (!dataSet.active() || dataSet.isEmpty())
        return values;
    for (std::size_t field : storedFieldIndexes(dataSet))
        values.push_back(dataSet.field(field).value());
    return values;
}

LoadedDocument rememberLoaded(const DataSet& header, const DataSet& lines)
{
    const Field* number = header.findField("MASTERBILLID");
    // The number is empty when the header has no MASTERBILLID field or no record.
    return {number && !header.isEmpty() ? number->asString() : std::string(), storedValues(header),
            digestRows(lines)};
}

} // namespace nb
