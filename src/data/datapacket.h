#pragma once

#include "data/value.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// A data packet file that cannot be read or written; the message names the file.
class DataPacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a field's values are held in memory.
enum class DataPacketValueKind { Text, Integer, Float };

// "string", "string.uni", "wstring" and unknown types are text; "i1".."i8",
// "ui1".."ui8" and "boolean" (as 0/1) whole numbers; "r8", "fixed" and
// "fixedFMT" floating point.
DataPacketValueKind valueKindOf(std::string_view fieldType);

struct DataPacketField {
    std::string name;
    // As the file spells it, so that a rewrite keeps it.
    std::string fieldType;
    // Width of a text field; 0 when the file gives none.
    int width = 0;

    DataPacketValueKind kind() const { return valueKindOf(fieldType); }
};

// One table: its fields and its rows in file order, each row holding one
// value per field (null where the row has no value for it).
struct DataPacket {
    std::vector<DataPacketField> fields;
    std::vector<std::vector<Value>> rows;

    // Field names match without regard to case, as field lookups do.
    std::optional<std::size_t> fieldIndex(std::string_view name) const;
};

// Largest file read; the suite's rights and workstation files hold a few
// kilobytes.
inline constexpr std::size_t MaxDataPacketBytes = 4 * 1024 * 1024;
// Most values (rows times fields) a packet may hold in memory, so that a
// small file of many fields and empty rows cannot fill it.
inline constexpr std::size_t MaxDataPacketValues = 1'000'000;

// The XML data packet form: DATAPACKET with METADATA/FIELDS/FIELD
// (attrname, fieldtype, WIDTH) and ROWDATA/ROW, one attribute per value.
// Raises DataPacketError for a missing file, one that is not a regular file
// of at most MaxDataPacketBytes or cannot be read, malformed XML, a missing
// part of the form, a value that does not read as its type, a text longer
// than its field's WIDTH in characters, or more than MaxDataPacketValues.
DataPacket readDataPacket(const std::string& path);
// The same for a file's content already read; `path` names it in errors.
DataPacket parseDataPacket(std::string_view content, const std::string& path);

// Writes the same form in UTF-8. Raises DataPacketError when a row does
// not fit the fields or the file cannot be written.
void writeDataPacket(const std::string& path, const DataPacket& packet);
// The text writeDataPacket puts in the file; `path` names it in errors.
std::string dataPacketText(const DataPacket& packet, const std::string& path);

} // namespace nb
