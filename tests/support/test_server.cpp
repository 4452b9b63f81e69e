/*
 * Reads the test server's settings from the environment on each call, and from them chooses where
 * a test database goes, which credentials open it, and whether it is dropped on destruction.
 */
#include "support/test_server.h"

#include "data/firebird/script.h"

#include <cstdlib>

namespace nb::test {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::optional<TestServer> testServer()
{
    std::string folder = environment("NOTEBATCH_TEST_SERVER");
    if (folder.empty())
        return std::nullopt;
    // Trailing slashes are trimmed but a lone "/" is kept, so "host:/data//" becomes "host:/data"
    // before a name is appended.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return TestServer{folder, environment("ISC_USER"), environment("ISC_PASSWORD")};
}

std::string testDatabaseLocation(const std::string& localPath, const std::string& uniqueName)
{
    const auto server = testServer();
    return server ? server->folder + "/" + uniqueName + ".fdb" : localPath;
}

std::string testDatabaseUser()
{
    const auto server = testServer();
    return server && !server->user.empty() ? server->user : "SYSDBA";
}

std::string testDatabasePassword()
{
    const auto server = testServer();
    return server ? server->password : "masterkey";
}

DroppedOnServer::~DroppedOnServer()
{
    if (!testServer())
        return;
    // A failed drop is swallowed, so the destructor never throws.
    try {
        fb::dropDatabase(connectionString_, testDatabaseUser(), testDatabasePassword());
    } catch (const std::exception&) {
        // Still attached somewhere: left for the server stage to clear.
    }
}

} // namespace nb::test
