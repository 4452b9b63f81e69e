#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// A privilege of the engine on one table or procedure, as the engine's
// system tables spell it: S select, I insert, U update, D delete,
// X execute (procedures).
struct EnginePrivilege {
    char privilege;
    std::string object;

    friend bool operator<(const EnginePrivilege& a, const EnginePrivilege& b)
    {
        return a.privilege != b.privilege ? a.privilege < b.privilege : a.object < b.object;
    }
};

// An operation right of the cashing window and what the engine must grant
// a clerk for it: exactly what the window's work under that right reads and
// writes.
struct ClerkRight {
    std::string_view name;    // as notebatch-setup --rights names it: "browse"
    std::string_view column;  // its column of Power.dat: "S_BROWSE"
    std::vector<EnginePrivilege> privileges;
};

// browse, insert, edit, post, delete, print, agree, in that order.
const std::vector<ClerkRight>& clerkRights();

// The right of that name; null for none.
const ClerkRight* findClerkRight(std::string_view name);

// Every privilege any right grants: what a clerk's rights are taken from
// before the rights they keep are granted again.
std::set<EnginePrivilege> everyClerkPrivilege();

// The columns of Power.dat whose rights need a privilege missing from
// `held`.
std::set<std::string, std::less<>> rightsNotGranted(const std::set<EnginePrivilege>& held);

} // namespace nb
