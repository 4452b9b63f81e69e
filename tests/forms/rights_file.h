/*
 * Test helper that creates a unique temporary folder, writes a Power.dat rights packet into it,
 * and removes the whole folder when it goes out of scope. write() builds a packet with a 40-wide
 * string Form_name field, then one i4 field per right column, then one record per row. Rights
 * missing from a row are written as 0, so {1, 1} under the seven default columns becomes
 * 1,1,0,0,0,0,0, and extra rights beyond the columns are dropped. Copying is deleted so that only
 * one object removes the folder.
 */
#pragma once

#include "data/datapacket.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace nb::test {

// A temporary workstation folder holding a rights file with the given rows
// of (form name, {S_INSERT, S_DELETE, S_EDIT, S_POST, S_BROWSE, S_PRINT, S_AGREE}).
class RightsFolder {
public:
    using Row = std::pair<std::string, std::vector<int>>;

    RightsFolder()
    {
        auto base = std::filesystem::temp_directory_path() / "nb-rights-XXXXXX";
        std::string pattern = base.string();
        // mkdtemp rewrites the trailing XXXXXX in place, which is why it gets a writable copy of
        // the pattern.
        dir_ = mkdtemp(pattern.data());
    }
    ~RightsFolder() { std::filesystem::remove_all(dir_); }
    RightsFolder(const RightsFolder&) = delete;
    RightsFolder& operator=(const RightsFolder&) = delete;

    std::string path() const { return dir_.string() + "/"; }

    void write(const std::vector<Row>& rows,
               std::vector<std::string> columns = {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE",
                                                   "S_PRINT", "S_AGREE"})
    {
        DataPacket packet;
        packet.fields.push_back({"Form_name", "string", 40});
        for (const auto& column : columns)
            packet.fields.push_back({column, "i4", 0});
        for (const auto& [form, rights] : rows) {
            std::vector<Value> values{form};
            for (std::size_t i = 0; i < columns.size(); ++i)
                values.emplace_back(std::int64_t{i < rights.size() ? rights[i] : 0});
            packet.rows.push_back(std::move(values));
        }
        writeDataPacket(path() + "Power.dat", packet);
    }

    static std::vector<int> all(int value) { return std::vector<int>(7, value); }

private:
    std::filesystem::path dir_;
};

} // namespace nb::test
