#pragma once

#include "notebatch/user_context.h"

#include <string>

namespace nb {

class CheckControl;
class DataSet;

// The workstation files beside the host program, as the cashing window
// reads and writes them.
class WorkstationSettings {
public:
    WorkstationSettings(std::string hostDir, std::string formName);

    // Vantrel.ini, section "privite", key "USERID"; empty when missing.
    std::string readUserId() const;
    // Loads Vantrel.dat into `record` and takes DEP_NO, then ACC_LINK, of its
    // first record into the context (empty when it has none). A missing file
    // or field raises, leaving what was not read yet as it was.
    void readWorkstation(DataSet& record, UserContext& context) const;
    // The link box follows the link's availability ("Y" exactly); where the
    // link is available, Bill.ini restores the state it had at the last close.
    void applyAccountingLink(CheckControl& box, const UserContext& context) const;
    // Remembers the box in Bill.ini, whatever the link's availability.
    void rememberAccountingLink(const CheckControl& box) const;

private:
    std::string hostDir_;
    std::string formName_;
};

} // namespace nb
