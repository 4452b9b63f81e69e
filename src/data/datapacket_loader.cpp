#include "data/datapacket_loader.h"

#include "data/datapacket.h"
#include "data/dataset/dataset.h"

namespace nb {

namespace {

FieldDef fieldDefFor(const DataPacketField& field)
{
    FieldDef def;
    def.name = field.name;
    switch (field.kind()) {
    case DataPacketValueKind::Text:
        def.type = FieldType::Text;
        def.size = field.width > 0 ? field.width : 255;
        break;
    case DataPacketValueKind::Integer: def.type = FieldType::Integer; break;
    case DataPacketValueKind::Float: def.type = FieldType::Float; break;
    }
    return def;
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

    dataSet.createDataSet();
    std::vector<Value> values(dataSet.fieldCount());
    for (const auto& row : packet.rows) {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = columnOfField[i] ? row[*columnOfField[i]] : Value{};
        dataSet.appendRecord(values);
    }
    dataSet.first();
}

} // namespace nb
