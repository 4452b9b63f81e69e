// The INI reader and writer on any file content: reading never fails except
// with IniFileError, and a value written reads back as written.
#include "fuzz_support.h"
#include "platform/ini_file.h"

#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nb;
    const auto [section, key, content] = fuzz::profileInput(data, size);

    IniFile ini(fuzz::writeScratchFile("Vantrel.ini", content));
    try {
        ini.readString(section, key);
        ini.readInteger("FormNoteBatch", "acc_check", 0);
        ini.sectionExists(section);
    } catch (const IniFileError&) {
        return 0;
    }

    const std::string value = "A001";
    try {
        ini.writeString(section, key, value);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const std::string back = ini.readString(section, key, "<missing>");
    if (back != value)
        fuzz::fail("wrote '" + value + "' under [" + std::string(section) + "] " + std::string(key) + ", read '"
                   + back + "'");
    return 0;
}
