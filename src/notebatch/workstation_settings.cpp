/*
 * Reads and writes the workstation files beside the host program for one form. The user id and
 * packet size come from Vantrel.ini, the department and link flag from the Vantrel.dat packet, and
 * the link box's state from Bill.ini. unstorableSettings checks the user id and department against
 * the stored column length. refuseUnstorableSettings turns any problem found into withdrawn
 * insert, edit and post rights for this form, plus one warning.
 */
#include "notebatch/workstation_settings.h"

#include "data/datapacket_loader.h"
#include "data/dataset/dataset.h"
#include "forms/controls.h"
#include "forms/operation_rights.h"
#include "forms/user_interface.h"
#include "platform/ini_file.h"
#include "platform/shown_value.h"
#include "platform/text_encoding.h"

#include <optional>
#include <string_view>

namespace nb {

namespace {

constexpr const char* kAccCheckKey = "acc_check";

// Gives a message when the value cannot be stored and nothing when it can. No count from
// utf8Length means the text is not valid UTF-8; otherwise the count of characters, not bytes, is
// held against the limit of 10.
std::optional<std::string> unstorable(const std::string& setting, const std::string& value)
{
    const auto characters = utf8Length(value);
    if (!characters)
        return "工作站設定 " + setting + " 不是有效的 UTF-8 文字";
    if (*characters > kStoredSettingLength)
        return "工作站設定 " + setting + "「" + shownValue(value) + "」超過 " + std::to_string(kStoredSettingLength) + " 個字元";
    return std::nullopt;
}

} // namespace

std::vector<std::string> unstorableSettings(const UserContext& context)
{
    std::vector<std::string> problems;
    if (auto problem = unstorable("Vantrel.ini [privite] USERID", context.CurrentUserId))
        problems.push_back(*problem);
    if (auto problem = unstorable("Vantrel.dat DEP_NO", context.CurrentDepNo))
        problems.push_back(*problem);
    return problems;
}

WorkstationSettings::WorkstationSettings(std::string hostDir, std::string formName)
    : hostDir_(std::move(hostDir)), formName_(std::move(formName))
{
}

std::string WorkstationSettings::readUserId() const
{
    return IniFile(hostDir_ + "Vantrel.ini").readString("privite", "USERID");
}

std::size_t WorkstationSettings::readPacketRecords() const
{
    const int rows = IniFile(hostDir_ + "Vantrel.ini")
                         .readInteger(formName_, "PacketRecords", static_cast<int>(kDefaultPacketRecords));
    // A zero or negative entry, e.g. PacketRecords=0, falls back to 200 rather than fetching no
    // rows.
    return rows >= 1 ? static_cast<std::size_t>(rows) : kDefaultPacketRecords;
}

void WorkstationSettings::readWorkstation(DataSet& record, UserContext& context) const
{
    loadDataPacketInto(record, hostDir_ + "Vantrel.dat");
    record.first();
    const Field& depNo = record.fieldByName("DEP_NO");
    // The field is looked up before the emptiness check, so a missing DEP_NO column raises even
    // when the packet holds no record.
    context.CurrentDepNo = record.isEmpty() ? std::string() : depNo.asString();
    const Field& accLink = record.fieldByName("ACC_LINK");
    context.AccLinkFlag = record.isEmpty() ? std::string() : accLink.asString();
}

void WorkstationSettings::applyAccountingLink(CheckControl& box, const UserContext& context) const
{
    // Only exactly "Y" makes the link available; "y" or "Y " disable the box and leave it
    // unchecked.
    const bool available = context.AccLinkFlag == "Y";
    box.setEnabled(available);
    box.setChecked(available);
    if (available)
        box.setChecked(IniFile(hostDir_ + "Bill.ini").readBool(formName_, kAccCheckKey, false));
}

void WorkstationSettings::rememberAccountingLink(const CheckControl& box) const
{
    IniFile bill(hostDir_ + "Bill.ini");
    // A value refused when the window opened stays as it is for whoever
    // mends it, rather than being overwritten with the box's state.
    try {
        // The read serves only as a probe: a value readBool refuses throws IniValueError and the
        // write below is skipped.
        bill.readBool(formName_, kAccCheckKey, false);
    } catch (const IniValueError&) {
        return;
    }
    bill.writeBool(formName_, kAccCheckKey, box.checked());
}

void WorkstationSettings::refuseUnstorableSettings(const UserContext& context, OperationRights& rights,
                                                   UserInterface& ui) const
{
    const std::vector<std::string> problems = unstorableSettings(context);
    if (problems.empty())
        return;
    DataSet& power = rights.CDS_Power;
    // Without a rights file every right is refused already.
    const Field* formName = power.active() ? power.findField("Form_name") : nullptr;
    if (formName) {
        for (power.first(); !power.eof(); power.next()) {
            // Every row naming this form is edited, not only the first; rows of other forms keep
            // their rights.
            if (formName->asString() != formName_)
                continue;
            power.edit();
            // A right column missing from the table is skipped rather than raising.
            for (const char* right : {"S_INSERT", "S_EDIT", "S_POST"})
                if (Field* field = power.findField(right))
                    field->setAsInteger(0);
            power.post();
        }
    }
    // Each problem gets its own line before the closing instruction, so two bad settings give a
    // three-line warning.
    std::string text;
    for (const auto& problem : problems)
        text += problem + "，單據無法記錄。\n";
    text += "請修正設定後重新開啟本視窗；在此之前只能瀏覽、查詢與列印。";
    showWarning(ui, text);
}

} // namespace nb
