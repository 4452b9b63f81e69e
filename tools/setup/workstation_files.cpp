/*
 * Writes the files a workstation folder needs besides its database: the connection definitions,
 * the driver file, the rights packet and the workstation's identity. Each writer stands alone and
 * replaces what it writes. The INI files written through IniFile are first removed by
 * freshIniFile, while dbxconnections.ini is put together as text and written in one go.
 */
#include "setup/workstation_files.h"

#include "data/datapacket.h"
#include "platform/ini_file.h"
#include "setup/demo_data.h"
#include "setup/file_output.h"

#include <utility>

namespace nb::setup {

namespace {

using Path = std::filesystem::path;

// Starts the file afresh, so keys of an earlier set-up do not linger.
IniFile freshIniFile(const Path& path)
{
    std::error_code ec;
    // std::filesystem::remove reports no error for a file that is not there, so the first set-up
    // of a folder passes this step.
    std::filesystem::remove(path, ec);
    if (ec)
        throw SetupError("cannot replace " + path.string() + ": " + ec.message());
    return IniFile(path.string());
}

void writeSection(IniFile& file, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& keys)
{
    for (const auto& [key, value] : keys)
        file.writeString(section, key, value);
}

} // namespace

void writeConnectionDefinitions(const Path& folder, const ConnectionDefinition& definition)
{
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"DriverName", "Interbase"},
        {"Database", definition.database},
        {"RoleName", ""},
        {"User_Name", definition.user},
        {"Password", definition.password},
        {"ServerCharSet", ""},
        {"SQLDialect", "3"},
        {"BlobSize", "-1"},
        {"CommitRetain", "False"},
        {"WaitOnLocks", "True"},
        {"ErrorResourceFile", ""},
        {"LocaleCode", "0000"},
        {"Interbase TransIsolation", "ReadCommited"},
        {"Trim Char", "False"},
    };
    std::string connections = "[Lodmar]\n";
    for (const auto& [key, value] : keys) {
        // A line break in a value would begin a new key or section in the INI text, so a database
        // path or password holding one is refused before anything is written.
        if (value.find_first_of("\r\n") != std::string::npos)
            throw SetupError("the " + key + " of the connection definition cannot hold a line break");
        connections += key + "=" + value + "\n";
    }
    // Written whole rather than key by key, so that a password is never in
    // a file that others can read, not even for a moment.
    const Path connectionsPath = folder / "dbxconnections.ini";
    // Without a password there is nothing to hide, so the file gets ordinary permissions; with one
    // it goes through writeOwnerOnlyFile.
    if (definition.password.empty())
        writeFileContents(connectionsPath, connections);
    else
        writeOwnerOnlyFile(connectionsPath, connections);

    IniFile drivers = freshIniFile(folder / "dbxdrivers.ini");
    writeSection(drivers, "Interbase",
                 {
                     {"LibraryName", "libfbclient.so"},
                     {"GetDriverFunc", "getSQLDriverINTERBASE"},
                     {"VendorLib", "libfbclient.so.2"},
                 });
}

void writeRightsFile(const Path& folder)
{
    DataPacket rights;
    rights.fields.push_back({"Form_name", "string", 50});
    // The row starts with the form name and gains a 1 for each right below, so it has as many
    // values as the field list: one string and seven rights, eight in all.
    std::vector<Value> row{std::string("FormNoteBatch")};
    for (const char* right : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"}) {
        rights.fields.push_back({right, "i4", 0});
        row.emplace_back(std::int64_t{1});
    }
    rights.rows.push_back(std::move(row));
    writeDataPacket((folder / "Power.dat").string(), rights);
}

void writeWorkstationIdentity(const Path& folder)
{
    IniFile profile = freshIniFile(folder / "Vantrel.ini");
    profile.writeString("privite", "USERID", kWorkstationUserId);

    DataPacket workstation;
    workstation.fields = {
        {"WS_NO", "string", 10},   {"WS_NAME", "string", 50}, {"DEP_NO", "string", 10},
        {"ACC_LINK", "string", 1}, {"COMP_NAME", "string", 100},
    };
    workstation.rows.push_back({std::string("WS01"), std::string("財務部工作站"), std::string(kWorkstationDepNo),
                                std::string("Y"), std::string("範例實業股份有限公司")});
    writeDataPacket((folder / "Vantrel.dat").string(), workstation);
}

} // namespace nb::setup
