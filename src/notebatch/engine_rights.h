#pragma once

#include "notebatch/clerk_rights.h"

#include <set>
#include <string>

namespace nb::fb {
class Connection;
}

namespace nb {

// The variable of the engine's USER_SESSION context that names the suite's
// user (CurrentUserId) to the change log's triggers.
inline constexpr const char* kSuiteUserContext = "NOTEBATCH_USER";

// What the engine lets the connected user do, read from its system tables.
struct EngineGrants {
    // The administrator, the RDB$ADMIN role or the owner of the module's
    // tables: everything, as on a database without clerks.
    bool everything = false;
    // The user's own privileges, its role's and PUBLIC's.
    std::set<EnginePrivilege> held;
};

EngineGrants readEngineGrants(fb::Connection& connection);

// The privilege as GRANT and REVOKE name it: "SELECT ON NOTEBATCH_MASTER",
// "EXECUTE ON PROCEDURE NOTEBATCH_LOCK_NOTE".
std::string privilegeClause(const EnginePrivilege& privilege);

// The columns of Power.dat the engine refuses the connected user.
std::set<std::string, std::less<>> rightsTheEngineRefuses(fb::Connection& connection);

} // namespace nb
