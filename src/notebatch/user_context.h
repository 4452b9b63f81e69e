#pragma once

#include <string>

namespace nb {

// Who works at this workstation, in which department, and whether it is
// linked to the accounting system. Read anew each time the cashing window is
// created; kept between windows for as long as the module is loaded.
struct UserContext {
    std::string CurrentUserId;
    std::string CurrentDepNo;
    std::string AccLinkFlag;
};

} // namespace nb
