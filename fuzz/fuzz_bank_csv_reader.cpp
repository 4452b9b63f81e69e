// The bank CSV reader on any bytes: it fails only with StatementError, and
// what it reads holds together and matches without fault. Text before a
// first NUL is the encoding the settings would name; without one the
// reader tells the encoding from the bytes.
#include "fuzz_statement_support.h"
#include "statement/bank_csv_reader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nb;
    const auto [encoding, bytes] = fuzz::splitAtNul(std::string_view(reinterpret_cast<const char*>(data), size));
    statement::CsvLayout layout;
    layout.encoding = std::string(encoding);
    try {
        fuzz::checkStatement(statement::readBankCsv(bytes, "fuzz.csv", layout));
    } catch (const statement::StatementError&) {
    }
    return 0;
}
