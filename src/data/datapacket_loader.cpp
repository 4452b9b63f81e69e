/*
 * Fills a DataSet from a data packet file. The packet is read first, so a bad file leaves the
 * dataset as it was. Then the dataset is closed, takes the packet's fields if it has none of its
 * own, and every text is checked against its dataset field's size. Only after that is an empty
 * in-memory set created and the rows appended one by one. Fields are paired by name regardless of
 * case: dataset fields missing from the packet get null, and packet fields the dataset lacks are
 * dropped.
 */
#include "data/datapacket_loader.h"

#include "data/datapacket.h"
#include "data/dataset/dataset.h"
#include "data/dataset/row_store.h"
#include "platform/text_encoding.h"

namespace nb {

namespace {

// A width of 0 becomes size 0, which requireFits treats as having no limit.
FieldDef fieldDefFor(const DataPacketField& field)
{
    FieldDef def;
    def.name = field.name;
    switch (field.kind()) {
    case DataPacketValueKind::Text:
        def.type = FieldType::Text;
        // No width, no limit: the dataset would otherwise cut what it holds.
        def.size = field.width;
        break;
    case DataPacketValueKind::Integer: def.type = FieldType::Integer; break;
    case DataPacketValueKind::Float: def.type = FieldType::Float; break;
    }
    return def;
}

// A dataset with fields of its own would cut a longer text to their size.
void requireFits(const Field& field, const Value& value, const std::string& path, std::size_t row)
{
    if (field.type() != FieldType::Text || field.size() <= 0 || isNull(value))
        return;
    const std::string text = valueToText(value);
    // If the UTF-8 prefix cut to the field's size is shorter than the whole text, the text holds
    // more characters than the field allows.
    if (utf8Prefix(text, static_cast<std::size_t>(field.size())).size() != text.size())
        throw DataPacketError("\"" + path + "\" does not fit " + field.dataSet().name() + ": row "
                              + std::to_string(row + 1) + ", field " + field.name() + " holds more than "
                              + std::to_string(field.size()) + " characters");
}

} // namespace

void loadDataPacketInto(DataSet& dataSet, const std::string& path)
{
    const DataPacket packet = readDataPacket(path);
    dataSet.close();
    if (dataSet.fieldCount() == 0)
        for (const auto& field : packet.fields)
            dataSet.addField(fieldDefFor(field));

    std::vector<std::optional<std::size_t>> columnOfField;
    for (const Field* field : dataSet.fields())
        columnOfField.push_back(packet.fieldIndex(field->name()));
    // Every value is checked before createDataSet, so a text that is too long leaves the dataset
    // closed with no rows rather than half filled.
    for (std::size_t row = 0; row < packet.rows.size(); ++row)
        for (std::size_t i = 0; i < columnOfField.size(); ++i)
            if (columnOfField[i])
                requireFits(*dataSet.fields()[i], packet.rows[row][*columnOfField[i]], path, row);

    dataSet.createDataSet();
    std::vector<Value> values(dataSet.fieldCount());
    for (std::size_t row = 0; row < packet.rows.size(); ++row) {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = columnOfField[i] ? packet.rows[row][*columnOfField[i]] : Value{};
        try {
            // Appending one row at a time lets the error name the row that failed.
            dataSet.appendRecord(values);
        } catch (const ConversionError& e) {
            // A whole number beyond what the dataset's field holds, say.
            dataSet.close();
            throw DataPacketError("\"" + path + "\" does not fit " + dataSet.name() + ": row "
                                  + std::to_string(row + 1) + ": " + e.what());
        }
    }
    dataSet.first();
}

} // namespace nb
