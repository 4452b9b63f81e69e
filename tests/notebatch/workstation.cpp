#include "notebatch/workstation.h"

#include "platform/ini_file.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <stdexcept>

namespace nb::test {

Workstation::Workstation()
{
    writeRights({1, 1, 1, 1, 1, 1, 1});
    IniFile(dir() + "Vantrel.ini").writeString("privite", "USERID", "A001");
    writeWorkstationRecord("D01", "Y");
    connection_.connect();
}

void Workstation::sql(const std::string& statement, std::initializer_list<std::pair<const char*, Value>> params)
{
    fb::Query query(connection_, "TestSql");
    query.addLine(statement);
    for (const auto& [name, value] : params)
        query.setParam(name, value);
    query.execSql();
}

std::string Workstation::scalar(const std::string& statement)
{
    fb::Query query(connection_, "TestSql");
    query.addLine(statement);
    query.open();
    return query.field(std::size_t{0}).asString();
}

void Workstation::writeRights(std::vector<int> rights, const std::string& formName)
{
    DataPacket packet;
    packet.fields.push_back({"Form_name", "string", 40});
    for (const char* column : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"})
        packet.fields.push_back({column, "i4", 0});
    std::vector<Value> row{formName};
    for (int right : rights)
        row.emplace_back(std::int64_t{right});
    packet.rows.push_back(row);
    writeDataPacket(dir() + "Power.dat", packet);
}

void Workstation::writeWorkstationRecord(const std::string& depNo, const std::string& accLink)
{
    DataPacket packet;
    packet.fields = {{"DEP_NO", "string", 10}, {"ACC_LINK", "string", 5}};
    packet.rows.push_back({depNo, accLink});
    writeDataPacket(dir() + "Vantrel.dat", packet);
}

void Workstation::writeFile(const std::string& name, const std::string& text)
{
    writeTextFile(dir() + name, text);
}

std::string Workstation::readFile(const std::string& name) const
{
    return readTextFile(dir() + name);
}

std::unique_ptr<NoteBatchForm> Workstation::build()
{
    NoteBatchEnvironment env{ui, user, dir(), clock, DateSettings{}, [this](const std::string& image) {
                                 if (std::find(missingImages.begin(), missingImages.end(), image)
                                     != missingImages.end())
                                     throw std::runtime_error("Cannot open file \"" + image + "\"");
                                 imagesLoaded.push_back(image);
                             }};
    return std::make_unique<NoteBatchForm>(std::move(env));
}

std::unique_ptr<NoteBatchForm> Workstation::open()
{
    auto form = build();
    form->FormCreate();
    return form;
}

} // namespace nb::test
