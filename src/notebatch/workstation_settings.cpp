#include "notebatch/workstation_settings.h"

#include "data/datapacket_loader.h"
#include "data/dataset/dataset.h"
#include "forms/controls.h"
#include "platform/ini_file.h"

namespace nb {

namespace {
constexpr const char* kAccCheckKey = "acc_check";
}

WorkstationSettings::WorkstationSettings(std::string hostDir, std::string formName)
    : hostDir_(std::move(hostDir)), formName_(std::move(formName))
{
}

std::string WorkstationSettings::readUserId() const
{
    return IniFile(hostDir_ + "Vantrel.ini").readString("privite", "USERID");
}

void WorkstationSettings::readWorkstation(DataSet& record, UserContext& context) const
{
    loadDataPacketInto(record, hostDir_ + "Vantrel.dat");
    record.first();
    const Field& depNo = record.fieldByName("DEP_NO");
    context.CurrentDepNo = record.isEmpty() ? std::string() : depNo.asString();
    const Field& accLink = record.fieldByName("ACC_LINK");
    context.AccLinkFlag = record.isEmpty() ? std::string() : accLink.asString();
}

void WorkstationSettings::applyAccountingLink(CheckControl& box, const UserContext& context) const
{
    const bool available = context.AccLinkFlag == "Y";
    box.setEnabled(available);
    box.setChecked(available);
    if (available)
        box.setChecked(IniFile(hostDir_ + "Bill.ini").readBool(formName_, kAccCheckKey, false));
}

void WorkstationSettings::rememberAccountingLink(const CheckControl& box) const
{
    IniFile(hostDir_ + "Bill.ini").writeBool(formName_, kAccCheckKey, box.checked());
}

} // namespace nb
