/*
 * Holds the fixed toolbar and function-key tables of a data-entry window and works out, from the
 * main dataset's state, which record buttons are enabled. Each record button lists its disable
 * reasons as bits, and reasonsHolding gives the bits that hold now. A button is enabled only when
 * the two share no bit. performRecordOperation turns a button's operation into the matching
 * dataset call.
 */
#include "forms/toolbar.h"

#include "data/dataset/dataset.h"

#include <array>

namespace nb {

namespace {

using namespace DisableReason;

// Each row gives name, caption, hint, left, width, record-button flag, operation and disable
// reasons. The four plain buttons have no operation and no reasons.
constexpr std::array<ToolButtonSpec, 14> kButtons{{
    {"dbSBtnNew1", "新增F5", "", 3, 45, true, RecordOperation::Insert, ReadOnly | Editing},
    {"dbSBtnDelete1", "刪除F6", "", 48, 45, true, RecordOperation::Delete, ReadOnly | Editing | Empty},
    {"dbSBtnEdit", "修改F7", "", 93, 45, true, RecordOperation::Edit, ReadOnly | Editing | Empty},
    {"dbSBtnSave", "儲存F8", "", 138, 45, true, RecordOperation::Post, NotEditing},
    {"dbSBtnCancel", "還原F9", "", 183, 45, true, RecordOperation::Cancel, NotEditing},
    {"dbSBtnRefresh", "更新", "", 228, 45, true, RecordOperation::Refresh, Editing},
    {"dbSBtnFirst", "首筆", "首筆記錄", 273, 45, true, RecordOperation::First, AtBeginning | Editing | Empty},
    {"dbSBtnPrior", "前筆", "前筆記錄", 318, 45, true, RecordOperation::Prior, AtBeginning | Editing | Empty},
    {"dbSBtnNext", "次筆", "次筆記錄", 361, 47, true, RecordOperation::Next, AtEnd | Editing | Empty},
    {"dbSBtnLast", "末筆", "末筆記錄", 408, 45, true, RecordOperation::Last, AtEnd | Editing | Empty},
    {"SpeedButton1", "查詢F1", "", 453, 45, false, RecordOperation::None, 0},
    {"SpeedButton2", "列印F2", "", 499, 45, false, RecordOperation::None, 0},
    {"SpeedButtonA", "覆核", "", 545, 45, false, RecordOperation::None, 0},
    {"SpeedButtonN", "關閉", "", 589, 45, false, RecordOperation::None, 0},
}};

// Each key reaches its button by the button's name in kButtons.
constexpr std::array<FunctionKeyAction, 7> kActions{{
    {"ActionSearch", "F1", 112, "SpeedButton1"},
    {"ActionPrint", "F2", 113, "SpeedButton2"},
    {"ActionNew", "F5", 116, "dbSBtnNew1"},
    {"ActionDelete", "F6", 117, "dbSBtnDelete1"},
    {"ActionEdit", "F7", 118, "dbSBtnEdit"},
    {"ActionPost", "F8", 119, "dbSBtnSave"},
    {"ActionCancel", "F9", 120, "dbSBtnCancel"},
}};

unsigned reasonsHolding(const DataSet& dataSet)
{
    const auto state = dataSet.state();
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    // Exactly one of Editing and NotEditing holds, so Save and Cancel are off while browsing, and
    // the buttons that list Editing are off in Edit or Insert.
    unsigned reasons = editing ? Editing : NotEditing;
    if (dataSet.readOnly())
        reasons |= ReadOnly;
    if (dataSet.bof())
        reasons |= AtBeginning;
    if (dataSet.eof())
        reasons |= AtEnd;
    // An empty dataset is at both its beginning and its end. Empty is added on top, so Delete and
    // Edit, which list Empty but not AtBeginning, also turn off.
    if (dataSet.bof() && dataSet.eof())
        reasons |= Empty;
    return reasons;
}

} // namespace

std::span<const ToolButtonSpec> toolbarButtons() { return kButtons; }

const ToolButtonSpec* findToolButton(std::string_view name)
{
    for (const auto& button : kButtons)
        if (button.name == name)
            return &button;
    return nullptr;
}

bool isButtonEnabled(const ToolButtonSpec& button, const DataSet* dataSet)
{
    if (!button.recordButton)
        return true;
    // Without an open dataset every record button is off, Refresh included.
    if (!dataSet || !dataSet->active())
        return false;
    // A browsing, writable dataset on its last record has NotEditing|AtEnd = 36. Next (42) shares
    // 32 and is disabled, while First (26) shares nothing and stays enabled.
    return (reasonsHolding(*dataSet) & button.disableReasons) == 0;
}

void performRecordOperation(RecordOperation operation, DataSet& dataSet)
{
    switch (operation) {
    case RecordOperation::None: break;
    case RecordOperation::Insert: dataSet.insert(); break;
    case RecordOperation::Delete: dataSet.remove(); break;
    case RecordOperation::Edit: dataSet.edit(); break;
    case RecordOperation::Post: dataSet.post(); break;
    case RecordOperation::Cancel: dataSet.cancel(); break;
    case RecordOperation::Refresh: dataSet.refresh(); break;
    case RecordOperation::First: dataSet.first(); break;
    case RecordOperation::Prior: dataSet.prior(); break;
    case RecordOperation::Next: dataSet.next(); break;
    case RecordOperation::Last: dataSet.last(); break;
    }
}

std::span<const FunctionKeyAction> functionKeyActions() { return kActions; }

std::optional<std::string> stateLineText(DataSetState state)
{
    // Only Browse, Edit and Insert have a text; any other state leaves the state line as it is.
    switch (state) {
    case DataSetState::Browse: return "資料檢視狀態...";
    case DataSetState::Edit: return "資料編輯狀態...";
    case DataSetState::Insert: return "資料新增狀態...";
    default: return std::nullopt;
    }
}

} // namespace nb
