#pragma once

#include "notebatch/user_context.h"

#include <cstddef>
#include <string>
#include <vector>

namespace nb {

class CheckControl;
class DataSet;
class OperationRights;
class UserInterface;

// The most characters the document columns that store the user id and the
// department (EMPLOYEE_ID, CHG_USER, DEP_NO) hold.
inline constexpr std::size_t kStoredSettingLength = 10;

// For each of the user id and the department that no document could store
// (longer than its columns, or not UTF-8 text), a line saying so and naming
// the setting; none when both can be stored.
std::vector<std::string> unstorableSettings(const UserContext& context);

// The workstation files beside the host program, as the cashing window
// reads and writes them.
class WorkstationSettings {
public:
    WorkstationSettings(std::string hostDir, std::string formName);

    // Vantrel.ini, section "privite", key "USERID"; empty when missing.
    std::string readUserId() const;
    // How many document headers the window fetches at a time: Vantrel.ini,
    // the form's section, key "PacketRecords"; a key that is missing or not
    // a whole number of at least 1 keeps the default.
    std::size_t readPacketRecords() const;
    static constexpr std::size_t kDefaultPacketRecords = 200;
    // Loads Vantrel.dat into `record` and takes DEP_NO, then ACC_LINK, of its
    // first record into the context (empty when it has none). A missing file
    // or field raises, leaving what was not read yet as it was.
    void readWorkstation(DataSet& record, UserContext& context) const;
    // The link box follows the link's availability ("Y" exactly); where the
    // link is available, Bill.ini restores the state it had at the last close.
    void applyAccountingLink(CheckControl& box, const UserContext& context) const;
    // Remembers the box in Bill.ini, whatever the link's availability.
    void rememberAccountingLink(const CheckControl& box) const;
    // A user id or department that cannot be stored would fail every save
    // after it had spent a number: the window then keeps to browsing,
    // searching and printing (new, edit and save are refused as rights
    // withheld) and says why, naming the setting.
    void refuseUnstorableSettings(const UserContext& context, OperationRights& rights, UserInterface& ui) const;

private:
    std::string hostDir_;
    std::string formName_;
};

} // namespace nb
