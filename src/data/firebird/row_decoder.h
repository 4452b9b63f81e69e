#pragma once

#include "data/firebird/fb_client.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {

enum class ColumnKind {
    Null,        // a column that can hold nothing but null
    VarText,
    FixedText,   // CHAR: padded to its length in characters, not trimmed
    Whole,       // SMALLINT, INTEGER, BIGINT without scale
    ScaledWhole, // NUMERIC, DECIMAL: read as floating point
    Float,
    Double,
    Date,        // "YYYY/MM/DD"
    Time,        // "hh:nn:ss"
    Timestamp,   // "YYYY/MM/DD hh:nn:ss"
    Blob,        // read as text
    Boolean,     // read as 1 or 0
};

struct ColumnPlan {
    std::string name;
    ColumnKind kind = ColumnKind::Null;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;       // bytes in the message
    unsigned characters = 0;   // FixedText: declared length in characters
    int scale = 0;
};

// How to read the rows of one prepared statement: worked out once from its
// output metadata, then applied to every fetched row without allocating.
class RowDecoder {
public:
    // Raises DatabaseError (with `context`) for a column of a type it cannot read.
    RowDecoder(Firebird::IMessageMetadata* metadata, std::string_view context);

    const std::vector<ColumnPlan>& columns() const { return columns_; }
    std::vector<std::string> columnNames() const;
    unsigned messageLength() const { return messageLength_; }

    // The transaction in which blob columns of the following rows are read.
    void setBlobSource(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction);

    // Hands each column of `row` to `out`: null(i), text(i, view),
    // whole(i, n) or floating(i, d). Views stay valid until the next call.
    template <class Out>
    void decode(const unsigned char* row, Out& out);

private:
    std::string_view blobText(std::size_t column, const unsigned char* field);
    std::string_view fixedText(const ColumnPlan& plan, const unsigned char* field) const;
    std::string_view dateText(std::size_t column, ColumnKind kind, const unsigned char* field);

    std::vector<ColumnPlan> columns_;
    unsigned messageLength_ = 0;
    std::string context_;
    std::vector<std::string> scratch_;  // one per column, for formatted and blob texts
    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* transaction_ = nullptr;
};

template <class T>
T readAs(const unsigned char* field)
{
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

double scaledToDouble(std::int64_t unscaled, int scale);

template <class Out>
void RowDecoder::decode(const unsigned char* row, Out& out)
{
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const ColumnPlan& plan = columns_[i];
        if (plan.kind == ColumnKind::Null || readAs<std::int16_t>(row + plan.nullOffset) != 0) {
            out.null(i);
            continue;
        }
        const unsigned char* field = row + plan.offset;
        switch (plan.kind) {
        case ColumnKind::VarText:
            out.text(i, std::string_view(reinterpret_cast<const char*>(field) + 2,
                                         readAs<std::uint16_t>(field)));
            break;
        case ColumnKind::FixedText:
            out.text(i, fixedText(plan, field));
            break;
        case ColumnKind::Whole:
        case ColumnKind::ScaledWhole: {
            std::int64_t n = 0;
            if (plan.length == 2)
                n = readAs<std::int16_t>(field);
            else if (plan.length == 4)
                n = readAs<std::int32_t>(field);
            else
                n = readAs<std::int64_t>(field);
            if (plan.kind == ColumnKind::Whole)
                out.whole(i, n);
            else
                out.floating(i, scaledToDouble(n, plan.scale));
            break;
        }
        case ColumnKind::Float:
            out.floating(i, readAs<float>(field));
            break;
        case ColumnKind::Double:
            out.floating(i, readAs<double>(field));
            break;
        case ColumnKind::Date:
        case ColumnKind::Time:
        case ColumnKind::Timestamp:
            out.text(i, dateText(i, plan.kind, field));
            break;
        case ColumnKind::Blob:
            out.text(i, blobText(i, field));
            break;
        case ColumnKind::Boolean:
            out.whole(i, *field ? 1 : 0);
            break;
        case ColumnKind::Null:
            break;
        }
    }
}

} // namespace nb::fb
