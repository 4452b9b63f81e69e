// The data packet reader on any content, in memory: it fails only with
// DataPacketError, and what it reads is written and read back unchanged.
#include "data/datapacket.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdint>

namespace {

// NaN never equals itself, so two NaN doubles are taken as the same value. Everything else is
// compared with Value's own ==.
bool sameValue(const nb::Value& a, const nb::Value& b)
{
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    if (x && y && std::isnan(*x) && std::isnan(*y))
        return true;
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nb;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    DataPacket packet;
    try {
        // Text that the reader rejects ends this input; the fuzzer only goes on with packets it
        // accepts.
        packet = parseDataPacket(content, "Power.dat");
    } catch (const DataPacketError&) {
        return 0;
    }

    // This second read sits outside any try, so an accepted packet whose written text fails to
    // read back escapes as an error the fuzzer reports.
    const DataPacket back = parseDataPacket(dataPacketText(packet, "Power.dat"), "Power.dat");
    // The shape is checked first so that the index loops below stay within the re-read packet.
    if (back.fields.size() != packet.fields.size() || back.rows.size() != packet.rows.size())
        fuzz::fail("the packet's shape changed on its way through its text");
    for (std::size_t f = 0; f < packet.fields.size(); ++f) {
        if (back.fields[f].name != packet.fields[f].name || back.fields[f].fieldType != packet.fields[f].fieldType
            || back.fields[f].width != packet.fields[f].width)
            fuzz::fail("field " + std::to_string(f + 1) + " changed on its way through its text");
    }
    for (std::size_t r = 0; r < packet.rows.size(); ++r)
        for (std::size_t f = 0; f < packet.fields.size(); ++f)
            if (!sameValue(back.rows[r][f], packet.rows[r][f]))
                fuzz::fail("row " + std::to_string(r + 1) + ", field " + packet.fields[f].name
                           + " changed on its way through its text");
    return 0;
}
