#pragma once
// Runs of notebatch-setup for the tests of the set-up tool, and looks into
// the databases they make.
#include "setup/setup_run.h"

#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "platform/temp_dir.h"
#include "support/test_engine.h"
#include "support/test_server.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace nb::setup {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

inline RunResult runInProcess(const std::vector<std::string>& args, const EnvironmentLookup& environment = {})
{
    // This process's engine outlives any workstation folder made here.
    test::useClassicTestEngine();
    std::ostringstream out;
    std::ostringstream err;
    const int status = runSetupCommand(args, out, err,
                                       environment ? environment : [](const std::string&) { return std::string(); });
    return {status, out.str(), err.str()};
}

// The test database's credentials as ISC_USER and ISC_PASSWORD give them.
inline std::string testCredentials(const std::string& name)
{
    if (name == "ISC_USER")
        return test::testDatabaseUser();
    return name == "ISC_PASSWORD" ? test::testDatabasePassword() : std::string();
}

// The built program itself, to cover its command line and finding the
// schema beside it.
inline RunResult runProgram(const std::string& args, const test::TempDir& scratch)
{
    const std::string out = scratch.file("tool.out");
    const std::string err = scratch.file("tool.err");
    const int raw = std::system((std::string(NB_SETUP_PROGRAM) + " " + args + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::readFile(out), test::readFile(err)};
}

inline std::unique_ptr<fb::Connection> openWorkstationDatabase(const std::filesystem::path& folder)
{
    auto connection =
        std::make_unique<fb::Connection>("Lodmar", fb::ConnectionDefinition::loadFrom(folder.string(), "Lodmar"));
    connection->connect();
    return connection;
}

inline std::int64_t scalar(fb::Connection& connection, const std::string& sql,
                           const std::vector<std::pair<std::string, Value>>& params = {})
{
    fb::Query query(connection, "Check");
    query.addLine(sql);
    for (const auto& [name, value] : params)
        query.setParam(name, value);
    query.open();
    return query.field(0).asInteger();
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace nb::setup
