#pragma once

#include <optional>
#include <string>

namespace nb::test {

// A Firebird server the tests make their databases on, named by
// NOTEBATCH_TEST_SERVER as a server folder ("localhost:/var/lib/firebird/3.0/
// data/notebatch-tests") and reached with ISC_USER and ISC_PASSWORD. Without
// it the tests use embedded files in temporary folders.
struct TestServer {
    std::string folder;
    std::string user;
    std::string password;
};

std::optional<TestServer> testServer();

// Where a test's own database goes: on the test server under a name made
// from `uniqueName`, else the file `localPath`.
std::string testDatabaseLocation(const std::string& localPath, const std::string& uniqueName);

// The user and password of a test database: the server's, else the embedded
// engine's defaults.
std::string testDatabaseUser();
std::string testDatabasePassword();

// Drops a database made on the test server when it goes, as far as it can
// (one still in use stays until the server stage clears its folder); an
// embedded file goes with its temporary folder instead.
class DroppedOnServer {
public:
    explicit DroppedOnServer(std::string connectionString) : connectionString_(std::move(connectionString)) {}
    ~DroppedOnServer();
    DroppedOnServer(const DroppedOnServer&) = delete;
    DroppedOnServer& operator=(const DroppedOnServer&) = delete;

private:
    std::string connectionString_;
};

} // namespace nb::test
