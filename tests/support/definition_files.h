#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nb::test {

// The keys of a connection definition, as the cashing form carries them,
// ready to be changed and written as dbxconnections.ini and dbxdrivers.ini.
class DefinitionFiles {
public:
    explicit DefinitionFiles(std::string database, std::string name = "Lodmar");

    // Replaces the key's value, or adds the key when it is not there.
    DefinitionFiles& set(std::string_view key, std::string value);
    DefinitionFiles& remove(std::string_view key);

    void writeTo(const std::string& folder) const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> keys_;
};

} // namespace nb::test
