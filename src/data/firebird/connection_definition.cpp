/*
 * Loads a named connection definition from two INI files. The folder comes from NOTEBATCH_DBX_DIR
 * or the host program's folder; both files are read with a size bound into documents; parse then
 * fills a ConnectionDefinition from the connection's section and its driver's section. Every
 * failure along the way surfaces as DatabaseError: a file that cannot be read, a malformed
 * document, a missing section, or an unusable Database value. An empty user or password falls back
 * to ISC_USER or ISC_PASSWORD.
 */
#include "data/firebird/connection_definition.h"

#include "data/firebird/database_error.h"
#include "data/firebird/sql_text.h"
#include "platform/bounded_file.h"
#include "platform/host_dir.h"
#include "platform/ini_file.h"
#include "platform/shown_value.h"
#include "platform/text_encoding.h"

#include <cstdlib>
#include <optional>

namespace nb::fb {

namespace {

std::string environmentOr(const std::string& value, const char* variable)
{
    // An empty value takes the environment variable; an unset variable gives an empty string.
    if (!value.empty())
        return value;
    const char* fromEnvironment = std::getenv(variable);
    return fromEnvironment ? fromEnvironment : "";
}

int parseDialect(const std::string& value)
{
    // Only exactly "1" selects dialect 1; empty or any other text gives 3.
    return value == "1" ? 1 : 3;
}

// Every problem with the file is a database error, as the missing file
// always was, so that a caller learns of all of them in one way.
std::string readRegistryFile(const std::string& path)
{
    std::optional<std::string> bytes;
    try {
        // The read is bounded by IniFile::MaxFileBytes, and an empty result is treated as a
        // missing file.
        bytes = readBoundedFile(path, IniFile::MaxFileBytes);
    } catch (const FileReadError& e) {
        throw DatabaseError(e.what());
    }
    if (!bytes)
        throw DatabaseError("Driver/Connection Registry File '" + path + "' not found");
    return std::move(*bytes);
}

// Made in place, as a document cannot move.
struct RegistryFile {
    explicit RegistryFile(const std::string& path)
    try : document(readRegistryFile(path), path) {
    } catch (const IniFileError& e) {
        throw DatabaseError(e.what());
    }

    const IniDocument document;
};

} // namespace

std::string definitionFolder()
{
    const char* configured = std::getenv("NOTEBATCH_DBX_DIR");
    if (!configured || !*configured)
        return HostDir();
    std::string folder = configured;
    // folder is not empty here, so back() is valid; for example, /etc/nb becomes /etc/nb/.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

TransIsolation parseTransIsolation(const std::string& value)
{
    // Any value other than these two, empty included, selects ReadCommitted.
    if (sameName(value, "repeatableread"))
        return TransIsolation::RepeatableRead;
    if (sameName(value, "dirtyread"))
        return TransIsolation::DirtyRead;
    return TransIsolation::ReadCommitted;
}

bool parseDriverFlag(const std::string& value, bool driverDefault)
{
    // Only spaces and tabs are trimmed: " true\t" yields "true", which is then compared with TRUE;
    // "yes" or "1" give false, and a blank value gives the default.
    const auto first = value.find_first_not_of(" \t");
    if (first == std::string::npos)
        return driverDefault;
    const auto last = value.find_last_not_of(" \t");
    return sameName(value.substr(first, last - first + 1), "TRUE");
}

ConnectionDefinition ConnectionDefinition::load(const std::string& name)
{
    return loadFrom(definitionFolder(), name);
}

ConnectionDefinition ConnectionDefinition::loadFrom(const std::string& folder, const std::string& name)
{
    std::string prefix = folder;
    // An empty folder leaves the prefix empty, so the files are looked up by relative name.
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    // Both files are read in full before parsing, and a problem in the connections file is
    // reported before the drivers file is opened.
    const RegistryFile connections(prefix + "dbxconnections.ini");
    const RegistryFile drivers(prefix + "dbxdrivers.ini");
    return parse(connections.document, drivers.document, name);
}

ConnectionDefinition ConnectionDefinition::parse(const IniDocument& connections, const IniDocument& drivers,
                                                 const std::string& name)
{
    if (!connections.sectionExists(name))
        throw DatabaseError("Connection definition '" + name + "' not found in " + connections.name());

    const auto key = [&](const char* keyName) { return connections.readString(name, keyName); };
    const std::string driverName = key("DriverName");
    // The driver section must exist, even though most of its values are only kept.
    if (!drivers.sectionExists(driverName))
        throw DatabaseError("Driver '" + shownValue(driverName) + "' of connection definition '" + name
                            + "' not found in " + drivers.name());

    // Cut short, the name would be another file's, or a folder's.
    if (connections.valueIsCut(name, "Database"))
        throw DatabaseError("\"" + connections.name() + "\" [" + name + "] Database is longer than "
                            + std::to_string(MaxIniValueLength) + " characters");
    // The connection speaks UTF-8; the engine refuses another name without naming it.
    if (!utf8Length(key("Database")))
        throw DatabaseError("\"" + connections.name() + "\" [" + name + "] Database is not UTF-8 text");

    ConnectionDefinition d;
    d.name = name;
    d.driverName = driverName;
    d.database = key("Database");
    d.roleName = key("RoleName");
    d.userName = environmentOr(key("User_Name"), "ISC_USER");
    d.password = environmentOr(key("Password"), "ISC_PASSWORD");
    d.sqlDialect = parseDialect(key("SQLDialect"));
    // The isolation key is named after the driver: a driver named X is read from "X
    // TransIsolation".
    d.isolation = parseTransIsolation(connections.readString(name, d.driverName + " TransIsolation"));
    // When left blank, CommitRetain is off and WaitOnLocks is on.
    d.commitRetain = parseDriverFlag(key("CommitRetain"), false);
    d.waitOnLocks = parseDriverFlag(key("WaitOnLocks"), true);
    d.serverCharSet = key("ServerCharSet");
    d.blobSize = key("BlobSize");
    d.errorResourceFile = key("ErrorResourceFile");
    d.localeCode = key("LocaleCode");
    d.trimChar = key("Trim Char");
    d.libraryName = drivers.readString(d.driverName, "LibraryName");
    d.vendorLib = drivers.readString(d.driverName, "VendorLib");
    d.getDriverFunc = drivers.readString(d.driverName, "GetDriverFunc");
    return d;
}

} // namespace nb::fb
