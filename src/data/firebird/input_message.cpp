#include "data/firebird/input_message.h"

#include <cstdint>
#include <cstring>
#include <variant>

namespace nb::fb {

namespace {

constexpr unsigned kUtf8CharSet = 4;
constexpr std::size_t kLongestText = 32765;  // the most a VARCHAR of a message holds

void describe(Firebird::IMetadataBuilder& builder, Status& status, unsigned index, const Value& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        builder.setType(&status, index, SQL_VARYING);
        builder.setLength(&status, index, static_cast<unsigned>(text->empty() ? 1 : text->size()));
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

InputMessage::InputMessage(const std::vector<const Value*>& values, std::string_view context)
{
    if (values.empty())
        return;
    for (const Value* value : values) {
        const auto* text = std::get_if<std::string>(value);
        if (text && text->size() > kLongestText)
            throw DatabaseError(withContext(context, "A text parameter is longer than "
                                                         + std::to_string(kLongestText) + " bytes"));
    }
    callEngine(context, [&] {
        Status status;
        const auto count = static_cast<unsigned>(values.size());
        Ref<Firebird::IMetadataBuilder> builder(master()->getMetadataBuilder(&status, count));
        for (unsigned i = 0; i < count; ++i)
            describe(*builder, status, i, *values[i]);
        metadata_.reset(builder->getMetadata(&status));

        buffer_.assign(metadata_->getMessageLength(&status), 0);
        for (unsigned i = 0; i < count; ++i) {
            const std::int16_t nullFlag = isNull(*values[i]) ? -1 : 0;
            std::memcpy(buffer_.data() + metadata_->getNullOffset(&status, i), &nullFlag, sizeof nullFlag);
            store(buffer_.data() + metadata_->getOffset(&status, i), *values[i]);
        }
    });
}

} // namespace nb::fb
