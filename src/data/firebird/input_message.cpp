/*
 * Builds the engine's input message for one execution. Each value's type and rounded length decide
 * the metadata, and its bytes and null flag are copied into a buffer at the offsets that metadata
 * reports. Texts are checked against the VARCHAR limit before any engine call. An optional
 * InputLayoutCache, keyed on the list of shapes, lets later rows reuse the metadata instead of
 * building it again.
 */
#include "data/firebird/input_message.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <variant>

namespace nb::fb {

namespace {

constexpr unsigned kUtf8CharSet = 4;
constexpr std::size_t kLongestText = 32765;  // the most a VARCHAR of a message holds

// Texts are described a little longer than they are, so that the next row's
// texts of about the same length fit the same layout.
unsigned describedLength(const std::string& text)
{
    constexpr std::size_t kStep = 64;
    // A 10-byte text gives (10/64+1)*64 = 64, and a 64-byte one gives 128, so the field always has
    // room; near the cap the length is clamped to kLongestText.
    const std::size_t rounded = (text.size() / kStep + 1) * kStep;
    return static_cast<unsigned>(std::min(rounded, kLongestText));
}

std::pair<int, unsigned> shapeOf(const Value& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return {SQL_VARYING, describedLength(*text)};
    if (std::holds_alternative<std::int64_t>(value))
        return {SQL_INT64, sizeof(std::int64_t)};
    if (std::holds_alternative<double>(value))
        return {SQL_DOUBLE, sizeof(double)};
    // Any other value gets the same one-byte text that describe gives it, so a cached shape
    // matches the metadata built from it.
    return {SQL_VARYING, 1};
}

void describe(Firebird::IMetadataBuilder& builder, Status& status, unsigned index, const Value& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        builder.setType(&status, index, SQL_VARYING);
        builder.setLength(&status, index, describedLength(*text));
        builder.setCharSet(&status, index, kUtf8CharSet);
    } else if (std::holds_alternative<std::int64_t>(value)) {
        builder.setType(&status, index, SQL_INT64);
        builder.setLength(&status, index, sizeof(std::int64_t));
        builder.setScale(&status, index, 0);
    } else if (std::holds_alternative<double>(value)) {
        builder.setType(&status, index, SQL_DOUBLE);
        builder.setLength(&status, index, sizeof(double));
    } else {
        // A null is never converted, so any type carries it.
        builder.setType(&status, index, SQL_VARYING);
        builder.setLength(&status, index, 1);
        builder.setCharSet(&status, index, kUtf8CharSet);
    }
}

void store(unsigned char* field, const Value& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        // The two-byte length prefix of a VARYING field; the constructor's size check keeps the
        // size within kLongestText, so the cast cannot wrap.
        const auto length = static_cast<std::uint16_t>(text->size());
        std::memcpy(field, &length, sizeof length);
        std::memcpy(field + sizeof length, text->data(), text->size());
    } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        std::memcpy(field, whole, sizeof *whole);
    } else if (const auto* floating = std::get_if<double>(&value)) {
        std::memcpy(field, floating, sizeof *floating);
    }
}

} // namespace

InputMessage::InputMessage(const std::vector<const Value*>& values, std::string_view context,
                           InputLayoutCache* cache)
{
    // With no markers the metadata stays null and data() returns null.
    if (values.empty())
        return;
    for (const Value* value : values) {
        const auto* text = std::get_if<std::string>(value);
        // This is checked before any engine work because describedLength clamps at this limit, and
        // a longer text would not fit its field.
        if (text && text->size() > kLongestText)
            throw DatabaseError(withContext(context, "A text parameter is longer than "
                                                         + std::to_string(kLongestText) + " bytes"));
    }
    std::vector<std::pair<int, unsigned>> shape;
    shape.reserve(values.size());
    for (const Value* value : values)
        shape.push_back(shapeOf(*value));
    callEngine(context, [&] {
        Status status;
        const auto count = static_cast<unsigned>(values.size());
        // Reuse happens only when every value's type and rounded length equal the cached ones.
        // addRef is needed because metadata_ and the cache each release one reference.
        if (cache && cache->metadata && cache->shape == shape) {
            cache->metadata->addRef();
            metadata_.reset(cache->metadata.get());
        } else {
            Ref<Firebird::IMetadataBuilder> builder(master()->getMetadataBuilder(&status, count));
            for (unsigned i = 0; i < count; ++i)
                describe(*builder, status, i, *values[i]);
            metadata_.reset(builder->getMetadata(&status));
            if (cache) {
                // A second reference is taken for the cache, so that the cached metadata outlives
                // this message.
                metadata_->addRef();
                cache->metadata.reset(metadata_.get());
                cache->shape = std::move(shape);
            }
        }

        // The buffer is zero-filled, so the unused bytes of a text and the field of a null stay
        // defined.
        buffer_.assign(metadata_->getMessageLength(&status), 0);
        for (unsigned i = 0; i < count; ++i) {
            // -1 marks the value as null to the engine, and it then ignores the field's bytes.
            const std::int16_t nullFlag = isNull(*values[i]) ? -1 : 0;
            std::memcpy(buffer_.data() + metadata_->getNullOffset(&status, i), &nullFlag, sizeof nullFlag);
            store(buffer_.data() + metadata_->getOffset(&status, i), *values[i]);
        }
    });
}

} // namespace nb::fb
