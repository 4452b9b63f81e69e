/*
 * Works out, from a statement's output metadata, one ColumnPlan per column with offsets, length,
 * scale and kind; decode then reads fetched message buffers through these plans. Dates, times and
 * timestamps are formatted into per-column scratch strings. Blobs are read through the attachment
 * and transaction given to setBlobSource. Multi-byte CHAR values are cut to their declared number
 * of characters. A column type it cannot read fails at construction, not at fetch.
 */
#include "data/firebird/row_decoder.h"

#include "data/firebird/database_error.h"

#include <array>
#include <cstdio>

namespace nb::fb {

namespace {

unsigned bytesPerCharacter(unsigned charSet)
{
    switch (charSet) {
    case 4: return 4;  // UTF8
    case 3: return 3;  // UNICODE_FSS
    default: return 1;
    }
}

ColumnKind kindOf(unsigned type, int scale)
{
    // The low bit is masked off, so two type codes that differ only there give the same kind. An
    // unlisted type throws invalid_argument carrying the masked code, which the constructor turns
    // into a DatabaseError.
    switch (type & ~1u) {
    case SQL_VARYING: return ColumnKind::VarText;
    case SQL_TEXT: return ColumnKind::FixedText;
    case SQL_SHORT:
    case SQL_LONG:
    // Scale alone separates the two: an INTEGER with scale -2 is ScaledWhole, and one with scale 0
    // is Whole.
    case SQL_INT64: return scale < 0 ? ColumnKind::ScaledWhole : ColumnKind::Whole;
    case SQL_FLOAT: return ColumnKind::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ColumnKind::Double;
    case SQL_TYPE_DATE: return ColumnKind::Date;
    case SQL_TYPE_TIME: return ColumnKind::Time;
    case SQL_TIMESTAMP: return ColumnKind::Timestamp;
    case SQL_BLOB: return ColumnKind::Blob;
    case SQL_BOOLEAN: return ColumnKind::Boolean;
    case SQL_NULL: return ColumnKind::Null;
    default:
        throw std::invalid_argument(std::to_string(type & ~1u));
    }
}

// Days since the engine's day zero, 1858-11-17, as a civil date.
void civilFromEngineDays(std::int32_t engineDays, int& year, unsigned& month, unsigned& day)
{
    constexpr std::int32_t kEngineDayZeroToUnixEpoch = 40587;
    // Worked number: engineDays 40587 gives z 719468, era 4, dayOfEra 135080, yearOfEra 369,
    // dayOfYear 306 and shiftedMonth 10, hence day 1, month 1 and year 1969 + 1, so 1970/01/01.
    // The shifted year starts in March, which is why January and February add one to the year.
    const std::int64_t z = std::int64_t(engineDays) - kEngineDayZeroToUnixEpoch + 719468;
    // Rounds toward minus infinity, so a negative z still lands in the right 400-year era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = static_cast<int>(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
}

std::size_t formatDate(char* out, std::size_t size, std::int32_t engineDays)
{
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromEngineDays(engineDays, year, month, day);
    return static_cast<std::size_t>(std::snprintf(out, size, "%04d/%02u/%02u", year, month, day));
}

std::size_t formatTime(char* out, std::size_t size, std::uint32_t engineTime)
{
    // The fraction of a second is dropped. Example: 3725 whole seconds print as "01:02:05".
    const std::uint32_t seconds = engineTime / ISC_TIME_SECONDS_PRECISION;
    return static_cast<std::size_t>(std::snprintf(out, size, "%02u:%02u:%02u", seconds / 3600,
                                                  seconds / 60 % 60, seconds % 60));
}

} // namespace

double scaledToDouble(std::int64_t unscaled, int scale)
{
    static constexpr std::array<double, 19> kPowersOfTen{
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // The scale is negative here. A scale of -2 picks 1e2, so unscaled 12345 gives 123.45; at()
    // raises std::out_of_range for a scale below -18.
    const auto digits = static_cast<std::size_t>(-scale);
    return static_cast<double>(unscaled) / kPowersOfTen.at(digits);
}

RowDecoder::RowDecoder(Firebird::IMessageMetadata* metadata, std::string_view context)
    : context_(context)
{
    callEngine(context, [&] {
        Status status;
        const unsigned count = metadata->getCount(&status);
        columns_.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            ColumnPlan plan;
            plan.name = metadata->getAlias(&status, i);
            // The alias is preferred; a column without one falls back to its field name.
            if (plan.name.empty())
                plan.name = metadata->getField(&status, i);
            plan.offset = metadata->getOffset(&status, i);
            plan.nullOffset = metadata->getNullOffset(&status, i);
            plan.length = metadata->getLength(&status, i);
            plan.scale = metadata->getScale(&status, i);
            const unsigned type = metadata->getType(&status, i);
            try {
                plan.kind = kindOf(type, plan.scale);
            } catch (const std::invalid_argument& unknownType) {
                throw DatabaseError(withContext(context, "Column '" + plan.name + "' has a type that cannot be read ("
                                                             + unknownType.what() + ")"));
            }
            // Only CHAR needs its character count. A UTF8 CHAR(10) has a length of 40 bytes and 10
            // characters; an unlisted character set counts one byte per character.
            if (plan.kind == ColumnKind::FixedText)
                plan.characters = plan.length / bytesPerCharacter(metadata->getCharSet(&status, i));
            columns_.push_back(std::move(plan));
        }
        // The size of a whole row buffer, from which Query sizes its fetch buffers.
        messageLength_ = metadata->getMessageLength(&status);
    });
    // One scratch string per column, so text views for different columns of one row stay valid
    // together.
    scratch_.resize(columns_.size());
}

std::vector<std::string> RowDecoder::columnNames() const
{
    std::vector<std::string> names;
    names.reserve(columns_.size());
    for (const ColumnPlan& plan : columns_)
        names.push_back(plan.name);
    return names;
}

void RowDecoder::setBlobSource(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
{
    attachment_ = attachment;
    transaction_ = transaction;
}

std::string_view RowDecoder::fixedText(const ColumnPlan& plan, const unsigned char* field) const
{
    // A multi-byte CHAR arrives padded to its length in bytes; it reads as its
    // declared number of characters.
    const auto* text = reinterpret_cast<const char*>(field);
    std::size_t end = 0;
    // Each counted character is one byte plus any continuation bytes (10xxxxxx) that follow it.
    // Example: a UTF8 CHAR(2) holding "é" (2 bytes), "a" and padding: end goes to 2, then to 3,
    // giving "éa" without the padding.
    for (unsigned counted = 0; counted < plan.characters && end < plan.length; ++counted) {
        ++end;
        while (end < plan.length && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return {text, end};
}

std::string_view RowDecoder::dateText(std::size_t column, ColumnKind kind, const unsigned char* field)
{
    std::string& out = scratch_[column];
    // 24 bytes hold the longest text, a timestamp of 19 characters, plus snprintf's terminator.
    out.resize(24);
    std::size_t length = 0;
    if (kind == ColumnKind::Date) {
        length = formatDate(out.data(), out.size(), readAs<std::int32_t>(field));
    } else if (kind == ColumnKind::Time) {
        length = formatTime(out.data(), out.size(), readAs<std::uint32_t>(field));
    } else {
        // A timestamp holds the date in its first four bytes and the time in the next four.
        length = formatDate(out.data(), out.size(), readAs<std::int32_t>(field));
        // Overwrites the terminator snprintf left after the date.
        out[length++] = ' ';
        length += formatTime(out.data() + length, out.size() - length, readAs<std::uint32_t>(field + 4));
    }
    return {out.data(), length};
}

std::string_view RowDecoder::blobText(std::size_t column, const unsigned char* field)
{
    std::string& out = scratch_[column];
    out.clear();
    ISC_QUAD id = readAs<ISC_QUAD>(field);
    callEngine(context_, [&] {
        Status status;
        Ref<Firebird::IBlob> blob(attachment_->openBlob(&status, transaction_, &id, 0, nullptr));
        // The blob is read in pieces of at most 16384 bytes; RESULT_SEGMENT means a partial piece,
        // which is appended all the same.
        char segment[16384];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(&status, sizeof segment, segment, &got);
            // Any other result, the end of the blob included, ends the loop.
            if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                break;
            out.append(segment, got);
        }
        blob->close(&status);
        blob.release();  // a successful close gives up the reference
    });
    // The view points into this column's scratch string and lasts until the same column is decoded
    // again.
    return out;
}

} // namespace nb::fb
