// The named-parameter scanner on any statement text: each ":NAME" it finds
// becomes one "?", and everything else is kept byte for byte.
#include "data/firebird/named_parameters.h"
#include "fuzz_support.h"

#include <cctype>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nb;
    const std::string_view statement(reinterpret_cast<const char*>(data), size);
    const fb::PositionalStatement positional = fb::toPositional(statement);

    std::size_t nameBytes = 0;
    for (const std::string& name : positional.names) {
        if (name.empty())
            fuzz::fail("an empty parameter name");
        for (const char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$')
                fuzz::fail("parameter name '" + name + "'");
        nameBytes += name.size();
    }
    // Each ":NAME" (1 + name bytes) became one "?".
    if (positional.text.size() != statement.size() - nameBytes)
        fuzz::fail("the text lost or gained bytes besides the names");
    return 0;
}
