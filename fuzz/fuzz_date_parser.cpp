// The date parser on any text, under any settings a workstation can have:
// a date it accepts is a real date, and it reads back from its own text.
#include "fuzz_support.h"
#include "platform/date_settings.h"

#include <cctype>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nb;
    if (size < 3)
        return 0;
    DateSettings settings;
    settings.shortDateOrder = static_cast<DateOrder>(data[0] % 3);
    // Only what DateSettings::fromIni lets through: one punctuation character.
    if (std::ispunct(data[1]))
        settings.dateSeparator = static_cast<char>(data[1]);
    const std::chrono::year referenceYear{1900 + data[2] % 250};
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    const auto date = parseDate(text, settings, referenceYear);
    if (!date)
        return 0;
    if (!date->ok())
        fuzz::fail("accepted an impossible date");
    const char* pattern = settings.shortDateOrder == DateOrder::YMD   ? "yyyy/mm/dd"
                          : settings.shortDateOrder == DateOrder::MDY ? "mm/dd/yyyy"
                                                                      : "dd/mm/yyyy";
    const std::string written = formatDate(*date, pattern, settings);
    if (parseDate(written, settings, referenceYear) != date)
        fuzz::fail("'" + written + "' does not read back as the date it was written from");
    return 0;
}
