// The connection definition reader on any pair of definition texts, in
// memory: it either gives a definition or fails with an error of its own.
#include "data/firebird/connection_definition.h"
#include "data/firebird/database_error.h"
#include "fuzz_support.h"
#include "platform/ini_document.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nb;
    // "dbxconnections.ini NUL dbxdrivers.ini"
    const auto [connections, drivers] = fuzz::splitAtNul({reinterpret_cast<const char*>(data), size});
    try {
        const IniDocument connectionsFile{std::string(connections), "dbxconnections.ini"};
        const IniDocument driversFile{std::string(drivers), "dbxdrivers.ini"};
        const auto definition = fb::ConnectionDefinition::parse(connectionsFile, driversFile, "Lodmar");
        if (definition.sqlDialect != 1 && definition.sqlDialect != 3)
            fuzz::fail("dialect " + std::to_string(definition.sqlDialect));
    } catch (const fb::DatabaseError&) {
    } catch (const IniFileError&) {
    }
    return 0;
}
