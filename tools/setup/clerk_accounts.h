#pragma once

#include <string>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb::setup {

// A clerk's user name as the engine keeps it (upper case); a name the
// engine would need quoted, or one of the engine's own, is refused.
std::string clerkUserName(const std::string& name);

// Whether the server's security database knows the user.
bool userExists(fb::Connection& admin, const std::string& user);
// Makes the user on the server; the password never leaves the statement.
void createUser(fb::Connection& admin, const std::string& user, const std::string& password);
void dropUser(fb::Connection& admin, const std::string& user);

// Gives the clerk exactly the privileges of `rights` (names of the rights
// file's operations: browse, insert, ...) among those the module's rights
// grant, in one transaction; an unknown name is refused before anything
// changes.
void grantClerkRights(fb::Connection& admin, const std::string& clerk, const std::vector<std::string>& rights);
// Takes every privilege from the clerk, the module's and any other.
void revokeEverything(fb::Connection& admin, const std::string& clerk);

struct Clerk {
    std::string user;
    // The rights whose privileges the clerk holds, in the rights' order.
    std::vector<std::string> rights;
};

// Every user other than the administrator and the owner who holds a
// privilege on one of the module's tables.
std::vector<Clerk> listClerks(fb::Connection& admin);

// The window registers itself in the suite's registry of forms at its
// first start; a clerk may not write there, so the administrator's run
// does it first.
void registerWindowForm(fb::Connection& admin);

} // namespace nb::setup
