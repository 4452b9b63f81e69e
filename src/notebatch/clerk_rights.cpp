#include "notebatch/clerk_rights.h"

namespace nb {

namespace {

std::vector<EnginePrivilege> on(std::string_view privileges, std::initializer_list<std::string_view> objects)
{
    std::vector<EnginePrivilege> all;
    for (const std::string_view object : objects)
        for (const char privilege : privileges)
            all.push_back({privilege, std::string(object)});
    return all;
}

std::vector<EnginePrivilege> joined(std::initializer_list<std::vector<EnginePrivilege>> parts)
{
    std::vector<EnginePrivilege> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A save locks the account's row, or its notes', and an edited document's
// header through these procedures.
std::vector<EnginePrivilege> saveLocks()
{
    return on("X", {"NOTEBATCH_LOCK_ACCOUNT", "NOTEBATCH_LOCK_NOTE", "NOTEBATCH_LOCK_DOCUMENT"});
}

std::vector<ClerkRight> makeRights()
{
    return {
        {"browse", "S_BROWSE",
         on("S", {"NOTEBATCH_MASTER", "NOTEBATCH_SUB", "NOTEBATCH_VOUCHER_DUE", "NOTEBATCH_LOG", "TEMP_NOTEBATCHID",
                  "CHKRCV", "BANK_ACCOUNT", "ACC_DEPART", "ACC_MAIN", "ACC_MAST", "SYS_FORMDATA"})},
        // A new document: its header and lines, and the day's counter.
        {"insert", "S_INSERT",
         joined({on("I", {"NOTEBATCH_MASTER", "NOTEBATCH_SUB"}), on("IU", {"TEMP_NOTEBATCHID"}), saveLocks()})},
        // A stored document: its header changed in place, its lines added,
        // changed and removed.
        {"edit", "S_EDIT", joined({on("U", {"NOTEBATCH_MASTER"}), on("IUD", {"NOTEBATCH_SUB"}), saveLocks()})},
        // The save, with the voucher link: the mark of a voucher owed, and
        // the voucher the builder writes in the clerk's name.
        {"post", "S_POST",
         joined({on("U", {"NOTEBATCH_MASTER"}), on("IUD", {"NOTEBATCH_SUB", "NOTEBATCH_VOUCHER_DUE"}),
                 on("ID", {"ACC_MAIN", "ACC_MAST"}), saveLocks()})},
        // A document goes with its lines, its voucher rows and its mark.
        // The header is locked while the deletion compares it with what the
        // window read.
        {"delete", "S_DELETE",
         joined({on("D", {"NOTEBATCH_MASTER", "NOTEBATCH_SUB", "NOTEBATCH_VOUCHER_DUE", "ACC_MAIN"}),
                 on("X", {"NOTEBATCH_LOCK_DOCUMENT"})})},
        // Printing and approving read what browsing reads and write nothing.
        {"print", "S_PRINT", {}},
        {"agree", "S_AGREE", {}},
    };
}

} // namespace

const std::vector<ClerkRight>& clerkRights()
{
    static const std::vector<ClerkRight> rights = makeRights();
    return rights;
}

const ClerkRight* findClerkRight(std::string_view name)
{
    for (const ClerkRight& right : clerkRights())
        if (right.name == name)
            return &right;
    return nullptr;
}

std::set<EnginePrivilege> everyClerkPrivilege()
{
    std::set<EnginePrivilege> all;
    for (const ClerkRight& right : clerkRights())
        all.insert(right.privileges.begin(), right.privileges.end());
    return all;
}

std::set<std::string, std::less<>> rightsNotGranted(const std::set<EnginePrivilege>& held)
{
    std::set<std::string, std::less<>> refused;
    for (const ClerkRight& right : clerkRights())
        for (const EnginePrivilege& needed : right.privileges)
            if (!held.count(needed))
                refused.emplace(right.column);
    return refused;
}

} // namespace nb
