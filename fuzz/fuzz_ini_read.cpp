// The INI reader on any text, in memory: it fails only with IniFileError,
// and what it hands back is a value a profile line can hold.
#include "fuzz_support.h"
#include "platform/ini_document.h"
#include "platform/ini_text.h"
#include "platform/text_encoding.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nb;
    const auto [section, key, content] = fuzz::profileInput(data, size);

    try {
        const IniDocument ini(std::string(content), "Vantrel.ini");
        const std::string value = ini.readString(section, key, "<missing>");
        if (value != "<missing>") {
            if (!ini.sectionExists(section))
                fuzz::fail("a value of [" + std::string(section) + "], a section that does not exist");
            // A lone '\r' is no line break and may stand inside a value.
            if (value.find('\n') != std::string::npos)
                fuzz::fail("a value holding a line break");
            if (ini::trimmed(value) != value)
                fuzz::fail("a value with blanks around it");
            // Counted as the cut counts: every byte that does not continue a character.
            std::size_t characters = 0;
            for (const char c : value)
                characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            if (characters > MaxIniValueLength)
                fuzz::fail("a value of " + std::to_string(characters) + " characters");
        }
        const int number = ini.readInteger(section, key, -7);
        if (number != -7 && value == "<missing>")
            fuzz::fail("a number from a key that does not exist");
        ini.readBool("FormNoteBatch", "acc_check", false);
    } catch (const IniFileError&) {
    }
    return 0;
}
