/*
 * Builds the connection definition files a test needs. The constructor fills a default list of
 * keys, set and remove change that list, and writeTo writes the keys under one section named
 * name_, together with a fixed driver file.
 */
#include "support/definition_files.h"

#include "data/firebird/sql_text.h"
#include "support/text_files.h"

#include <algorithm>

namespace nb::test {

DefinitionFiles::DefinitionFiles(std::string database, std::string name) : name_(std::move(name))
{
    // The keys are kept as an ordered vector, so the file lists them in this order, with added
    // keys at the end.
    keys_ = {
        {"DriverName", "Interbase"},
        {"Database", std::move(database)},
        {"RoleName", ""},
        {"User_Name", "SYSDBA"},
        {"Password", "masterkey"},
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
}

DefinitionFiles& DefinitionFiles::set(std::string_view key, std::string value)
{
    // Keys are matched with fb::sameName instead of ==. A key in a spelling that sameName accepts
    // replaces the value and keeps the stored key name.
    const auto found = std::find_if(keys_.begin(), keys_.end(), [&](const auto& k) { return fb::sameName(k.first, key); });
    if (found != keys_.end())
        found->second = std::move(value);
    else
        keys_.emplace_back(std::string(key), std::move(value));
    return *this;
}

DefinitionFiles& DefinitionFiles::remove(std::string_view key)
{
    // Removes every key that sameName matches; a key not present leaves the list unchanged.
    std::erase_if(keys_, [&](const auto& k) { return fb::sameName(k.first, key); });
    return *this;
}

void DefinitionFiles::writeTo(const std::string& folderPath) const
{
    // A folder given with or without a trailing slash gives the same file paths.
    const std::string folder = folderPath.ends_with('/') ? folderPath : folderPath + "/";
    std::string connections = "[" + name_ + "]\n";
    for (const auto& [key, value] : keys_)
        connections += key + "=" + value + "\n";
    writeTextFile(folder + "dbxconnections.ini", connections);
    writeTextFile(folder + "dbxdrivers.ini",
                  "[Interbase]\n"
                  "GetDriverFunc=getSQLDriverINTERBASE\n"
                  "LibraryName=libfbclient.so.2\n"
                  "VendorLib=libfbclient.so.2\n");
}

} // namespace nb::test
