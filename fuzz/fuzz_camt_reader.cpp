// The camt.053/054 reader on any bytes: it fails only with StatementError,
// and what it reads holds together and matches without fault.
#include "fuzz_statement_support.h"
#include "statement/camt_reader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nb;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        fuzz::checkStatement(statement::readCamt(std::string(bytes), "fuzz.xml"));
    } catch (const statement::StatementError&) {
    }
    return 0;
}
