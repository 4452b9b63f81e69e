#pragma once

#include <string>

namespace nb {
class IniDocument;
}

namespace nb::fb {

enum class TransIsolation { ReadCommitted, RepeatableRead, DirtyRead };

// A named connection definition: one section of dbxconnections.ini and the
// section of its driver in dbxdrivers.ini. The settings marked "kept" are
// carried for completeness and change nothing here.
struct ConnectionDefinition {
    std::string name;
    std::string driverName;
    // A Firebird connection string: a file path opens the database with the
    // embedded engine, "host:/path" or "host/port:/path" reaches a server.
    std::string database;
    std::string roleName;
    std::string userName;   // ISC_USER where the definition leaves it empty
    std::string password;   // ISC_PASSWORD where the definition leaves it empty
    int sqlDialect = 3;
    TransIsolation isolation = TransIsolation::ReadCommitted;
    bool commitRetain = false;
    bool waitOnLocks = true;

    std::string serverCharSet;      // kept
    std::string blobSize;           // kept
    std::string errorResourceFile;  // kept
    std::string localeCode;         // kept
    std::string trimChar;           // kept
    std::string libraryName;        // kept, from the driver section
    std::string vendorLib;          // kept, from the driver section
    std::string getDriverFunc;      // kept, from the driver section

    // Reads the definition from the folder named by NOTEBATCH_DBX_DIR when
    // that is set and not empty, else from the host program's folder.
    static ConnectionDefinition load(const std::string& name);
    // Every problem with the files raises DatabaseError naming the file.
    static ConnectionDefinition loadFrom(const std::string& folder, const std::string& name);
    // The definition from the two files' text, as loadFrom reads it.
    static ConnectionDefinition parse(const IniDocument& connections, const IniDocument& drivers,
                                      const std::string& name);
};

// The folder load() reads, with a trailing '/'.
std::string definitionFolder();

// The isolation a "<driver> TransIsolation" value selects.
TransIsolation parseTransIsolation(const std::string& value);
// CommitRetain and WaitOnLocks: on only for "TRUE" in any case, blanks
// around it ignored; an empty value keeps `driverDefault`.
bool parseDriverFlag(const std::string& value, bool driverDefault);

} // namespace nb::fb
