#pragma once

#include "data/firebird/database_error.h"
#include "data/firebird/fb_client.h"
#include "data/firebird/sql_text.h"
#include "data/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {

// The layout of the last input message of a statement, kept so that rows of
// a bulk write whose values have the same types and similar lengths reuse it.
struct InputLayoutCache {
    std::vector<std::pair<int, unsigned>> shape;  // type and length of each value
    Ref<Firebird::IMessageMetadata> metadata;
};

// The input message of one execution. Each value goes in its own type (text,
// whole number, floating point), so the engine converts it to the
// parameter's type exactly as it converts a literal of that type.
class InputMessage {
public:
    // `values` in the order of the statement's markers; none gives an empty message.
    InputMessage(const std::vector<const Value*>& values, std::string_view context,
                 InputLayoutCache* cache = nullptr);

    Firebird::IMessageMetadata* metadata() const { return metadata_.get(); }
    // Non-const only because the client library's signature asks so; it only reads.
    void* data() const { return buffer_.empty() ? nullptr : const_cast<unsigned char*>(buffer_.data()); }

private:
    Ref<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
};

// The value of each marker of a statement, in order, from values set by name
// (anything with `name` and `value` members); raises "No value for parameter".
template <class NamedValues>
std::vector<const Value*> valuesForMarkers(const std::vector<std::string>& markerNames,
                                           const NamedValues& named, std::string_view context)
{
    std::vector<const Value*> values;
    values.reserve(markerNames.size());
    for (const std::string& marker : markerNames) {
        // The last value given for a name counts.
        const Value* found = nullptr;
        for (auto candidate = named.rbegin(); candidate != named.rend() && !found; ++candidate) {
            if (sameName(candidate->name, marker))
                found = &candidate->value;
        }
        if (!found)
            throw DatabaseError(withContext(context, "No value for parameter '" + marker + "'"));
        values.push_back(found);
    }
    return values;
}

} // namespace nb::fb
