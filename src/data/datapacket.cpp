/*
 * Reads and writes the XML data packet form. Parsing loads the text with pugixml, refuses any
 * DOCTYPE, takes field definitions from DATAPACKET/METADATA/FIELDS and values from ROWDATA/ROW,
 * and converts each row attribute by its field's kind into a Value. Writing builds the same tree
 * from a DataPacket and saves it raw in UTF-8. writeDataPacket only opens the file once
 * dataPacketText has produced the whole text, so a packet that cannot be converted leaves the file
 * untouched. Text values are held to their field's WIDTH both when read and when written, and
 * ConversionError from any value leaves as DataPacketError naming the file.
 */
#include "data/datapacket.h"

#include "platform/ascii_names.h"
#include "platform/bounded_file.h"
#include "platform/shown_value.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace nb {

namespace {

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

[[noreturn]] void throwInvalid(const std::string& path, const std::string& why)
{
    throw DataPacketError(quoted(path) + " is not a valid data packet: " + why);
}

// An empty optional from readBoundedFile is reported as a missing file with ENOENT's message.
// Errors readBoundedFile raises itself are passed on with their own text.
std::string readWholeFile(const std::string& path)
{
    std::optional<std::string> content;
    try {
        content = readBoundedFile(path, MaxDataPacketBytes);
    } catch (const FileReadError& e) {
        throw DataPacketError(e.what());
    }
    if (!content)
        throw DataPacketError("Cannot open file " + quoted(path) + ": " + std::strerror(ENOENT));
    return std::move(*content);
}

// A text cut to its field's width could turn into another one
// ("FormNoteBatchOther" into "FormNoteBatch"), so it is refused instead.
void requireWithinWidth(const DataPacketField& field, std::string_view text)
{
    // Characters are counted as UTF-8 lead bytes, meaning every byte whose top two bits are not
    // 10. For example, "café" is C3 A9 for the "é", so it counts as 4 characters in 5 bytes. A
    // WIDTH of 0 sets no limit.
    std::size_t characters = 0;
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (field.width > 0 && characters > static_cast<std::size_t>(field.width))
        throw ConversionError("the value has " + std::to_string(characters)
                              + " characters, more than the field's WIDTH " + std::to_string(field.width));
}

// The words pass through sameName, the same comparison field names use, while the digits must be
// exactly "1" or "0". Anything else, such as "2", raises ConversionError showing the value through
// shownValue.
std::int64_t parseBoolean(const std::string& text)
{
    if (sameName(text, "true") || text == "1")
        return 1;
    if (sameName(text, "false") || text == "0")
        return 0;
    throw ConversionError("'" + shownValue(text) + "' is not a valid boolean value");
}

// Raises ConversionError for a value that does not read as its type or
// does not fit its width.
Value readValue(const DataPacketField& field, const std::string& text)
{
    // Boolean fields are Integer by kind but also accept the words true and false. Only text is
    // held to WIDTH; a width on a numeric field is kept but never checked.
    switch (field.kind()) {
    case DataPacketValueKind::Integer:
        return field.fieldType == "boolean" ? parseBoolean(text) : parseInteger(text);
    case DataPacketValueKind::Float:
        return parseFloat(text);
    case DataPacketValueKind::Text:
        break;
    }
    requireWithinWidth(field, text);
    return text;
}

// Shortest text that reads back as the same double.
std::string exactFloatText(double d)
{
    // std::to_chars with no format gives the shortest form that reads back exactly, so 0.1 is
    // written "0.1" and not its full binary expansion. The 32 bytes leave room for the longest
    // such form of a double.
    std::array<char, 32> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), d);
    return std::string(buffer.data(), result.ptr);
}

// This is the mirror of readValue. A boolean is written TRUE or FALSE, and parseBoolean reads
// those back as 1 and 0, so any nonzero number becomes TRUE. Text is checked again here because a
// value set in memory may be longer than the WIDTH the packet was read with.
std::string writtenValue(const DataPacketField& field, const Value& value)
{
    switch (field.kind()) {
    case DataPacketValueKind::Integer: {
        const std::int64_t n = valueToInteger(value);
        if (field.fieldType == "boolean")
            return n != 0 ? "TRUE" : "FALSE";
        return std::to_string(n);
    }
    case DataPacketValueKind::Float:
        return exactFloatText(valueToDouble(value));
    case DataPacketValueKind::Text:
        break;
    }
    std::string text = valueToText(value);
    requireWithinWidth(field, text);
    return text;
}

// Names are compared lowered, so "Name" followed by "NAME" is refused as a repeat. This is what
// lets parseDataPacket look attributes up by exact name. A bad WIDTH makes the whole file invalid,
// not just one field.
std::vector<DataPacketField> readFields(const std::string& path, const pugi::xml_node& fieldsNode)
{
    std::vector<DataPacketField> fields;
    std::unordered_set<std::string> names;
    for (const pugi::xml_node& node : fieldsNode.children("FIELD")) {
        DataPacketField field;
        field.name = node.attribute("attrname").value();
        field.fieldType = node.attribute("fieldtype").value();
        // pugixml gives an empty string for an absent attribute, so this test catches both a
        // missing attrname and an empty one.
        if (field.name.empty())
            throwInvalid(path, "a FIELD has no attrname");
        if (!names.insert(loweredName(field.name)).second)
            throwInvalid(path, "field " + field.name + " is defined twice");
        if (const auto width = node.attribute("WIDTH")) {
            try {
                const std::int64_t value = parseInteger(width.value());
                // A WIDTH must lie between 0 and INT_MAX. For example, "-1" or "99999999999" is
                // refused here, while "abc" is already refused by parseInteger.
                if (value < 0 || value > std::numeric_limits<int>::max())
                    throw ConversionError("WIDTH " + std::string(width.value()) + " is out of range");
                field.width = static_cast<int>(value);
            } catch (const ConversionError& e) {
                throwInvalid(path, "field " + field.name + ": " + e.what());
            }
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

} // namespace

// Type names must match exactly, including case, so "I4" or "R8" falls through to Text.
DataPacketValueKind valueKindOf(std::string_view fieldType)
{
    static constexpr std::array<std::string_view, 9> wholeNumberTypes{
        "i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8", "boolean"};
    static constexpr std::array<std::string_view, 3> floatTypes{"r8", "fixed", "fixedFMT"};
    for (const auto type : wholeNumberTypes) {
        if (fieldType == type)
            return DataPacketValueKind::Integer;
    }
    for (const auto type : floatTypes) {
        if (fieldType == type)
            return DataPacketValueKind::Float;
    }
    return DataPacketValueKind::Text;
}

// A linear scan that returns the first field whose name matches regardless of case. For a parsed
// packet, readFields has already ensured there is at most one.
std::optional<std::size_t> DataPacket::fieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameName(fields[i].name, name))
            return i;
    }
    return std::nullopt;
}

DataPacket readDataPacket(const std::string& path)
{
    return parseDataPacket(readWholeFile(path), path);
}

DataPacket parseDataPacket(std::string_view content, const std::string& path)
{
    // Without parse_doctype, pugixml would parse a DOCTYPE but leave it out of the tree, and the
    // check below could not see it.
    pugi::xml_document document;
    // The DTD is kept, only to be refused below.
    const pugi::xml_parse_result parsed
        = document.load_buffer(content.data(), content.size(), pugi::parse_default | pugi::parse_doctype);
    // The offset is a byte position within `content`.
    if (!parsed)
        throwInvalid(path, std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
    // The reader expands no entity a DTD declares, so a packet with one would
    // be read as other than it says ("&a9;" for a department).
    for (const pugi::xml_node& node : document.children())
        if (node.type() == pugi::node_doctype)
            throwInvalid(path, "it has a document type declaration (<!DOCTYPE>), which a data packet never has");

    // child() returns the first element of each name, so any further DATAPACKET, METADATA, FIELDS
    // or ROWDATA elements are ignored.
    const pugi::xml_node root = document.child("DATAPACKET");
    if (!root)
        throwInvalid(path, "it has no DATAPACKET");
    const pugi::xml_node metadata = root.child("METADATA");
    if (!metadata)
        throwInvalid(path, "it has no METADATA");
    const pugi::xml_node fieldsNode = metadata.child("FIELDS");
    if (!fieldsNode)
        throwInvalid(path, "it has no FIELDS");
    const pugi::xml_node rowData = root.child("ROWDATA");
    if (!rowData)
        throwInvalid(path, "it has no ROWDATA");

    DataPacket packet;
    packet.fields = readFields(path, fieldsNode);
    // Names differ beyond case already, so an exact match finds the one field.
    std::unordered_map<std::string_view, std::size_t> fieldOfName;
    for (std::size_t i = 0; i < packet.fields.size(); ++i)
        fieldOfName.emplace(packet.fields[i].name, i);

    for (const pugi::xml_node& rowNode : rowData.children("ROW")) {
        const std::string rowName = "row " + std::to_string(packet.rows.size() + 1);
        // The limit is tested before each row is added. With 2,000 fields, row 501 is refused
        // because 501 × 2,000 is more than 1,000,000. With no fields, each row counts as one
        // value, so empty ROWs are limited too.
        if ((packet.rows.size() + 1) * std::max<std::size_t>(packet.fields.size(), 1) > MaxDataPacketValues)
            throwInvalid(path, rowName + ": more than " + std::to_string(MaxDataPacketValues)
                                   + " values (rows times fields)");
        // Fields the row gives no attribute for keep a default Value, which is null.
        std::vector<Value> row(packet.fields.size());
        std::vector<bool> seen(packet.fields.size());
        for (const pugi::xml_attribute& attribute : rowNode.attributes()) {
            const auto found = fieldOfName.find(attribute.name());
            // Attributes that name no field are skipped. When a second attribute names a field
            // already seen in this row, it is skipped as well, so the first one wins.
            if (found == fieldOfName.end() || seen[found->second])
                continue;
            const DataPacketField& field = packet.fields[found->second];
            seen[found->second] = true;
            try {
                row[found->second] = readValue(field, attribute.value());
            } catch (const ConversionError& e) {
                throwInvalid(path, rowName + ", field " + field.name + ": " + e.what());
            }
        }
        packet.rows.push_back(std::move(row));
    }
    return packet;
}

// Every row must hold exactly one value per field, or the error names the row counting from 1.
// Null values are left out of the ROW, so they read back as null. An empty PARAMS element
// completes the form.
std::string dataPacketText(const DataPacket& packet, const std::string& path)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("standalone") = "yes";

    pugi::xml_node root = document.append_child("DATAPACKET");
    root.append_attribute("Version") = "2.0";
    pugi::xml_node metadata = root.append_child("METADATA");
    pugi::xml_node fieldsNode = metadata.append_child("FIELDS");
    for (const DataPacketField& field : packet.fields) {
        pugi::xml_node node = fieldsNode.append_child("FIELD");
        node.append_attribute("attrname") = field.name.c_str();
        node.append_attribute("fieldtype") = field.fieldType.c_str();
        // A width of 0 writes no WIDTH attribute, and a missing WIDTH reads back as 0.
        if (field.width > 0)
            node.append_attribute("WIDTH") = field.width;
    }
    metadata.append_child("PARAMS");

    pugi::xml_node rowData = root.append_child("ROWDATA");
    for (std::size_t r = 0; r < packet.rows.size(); ++r) {
        const auto& row = packet.rows[r];
        if (row.size() != packet.fields.size())
            throw DataPacketError("Cannot write " + quoted(path) + ": row " + std::to_string(r + 1) + " has "
                                  + std::to_string(row.size()) + " values for "
                                  + std::to_string(packet.fields.size()) + " fields");
        pugi::xml_node rowNode = rowData.append_child("ROW");
        for (std::size_t f = 0; f < row.size(); ++f) {
            if (isNull(row[f]))
                continue;
            try {
                rowNode.append_attribute(packet.fields[f].name.c_str())
                    = writtenValue(packet.fields[f], row[f]).c_str();
            } catch (const ConversionError& e) {
                throw DataPacketError("Cannot write " + quoted(path) + ": row " + std::to_string(r + 1)
                                      + ", field " + packet.fields[f].name + ": " + e.what());
            }
        }
    }

    std::ostringstream text;
    // format_raw adds no indentation or line breaks, and pugixml escapes the attribute values as
    // it saves them.
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(text).str();
}

void writeDataPacket(const std::string& path, const DataPacket& packet)
{
    const std::string text = dataPacketText(packet, path);
    // The file is truncated only after the text exists. A write failure after that point leaves
    // the file short, and it is reported once close() has flushed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw DataPacketError("Cannot write " + quoted(path) + ": " + std::strerror(errno));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out)
        throw DataPacketError("Cannot write " + quoted(path) + ": the file could not be completed");
}

} // namespace nb
