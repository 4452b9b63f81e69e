#pragma once

#include "data/dataset/dataset_state.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nb {

class DataSet;

// What a record button does to the main dataset.
enum class RecordOperation { None, Insert, Delete, Edit, Post, Cancel, Refresh, First, Prior, Next, Last };

// Why a record button is disabled; a button lists the reasons that apply to it.
namespace DisableReason {
constexpr unsigned ReadOnly = 1;
constexpr unsigned Editing = 2;
constexpr unsigned NotEditing = 4;
constexpr unsigned Empty = 8;
constexpr unsigned AtBeginning = 16;
constexpr unsigned AtEnd = 32;
} // namespace DisableReason

struct ToolButtonSpec {
    std::string_view name;
    std::string_view caption;
    std::string_view hint;
    int left;
    int width;
    bool recordButton;
    RecordOperation operation;
    unsigned disableReasons;
};

// The toolbar of a data-entry window, left to right.
std::span<const ToolButtonSpec> toolbarButtons();
const ToolButtonSpec* findToolButton(std::string_view name);

// A record button is disabled without an open dataset and whenever one of
// its reasons holds; plain buttons are always enabled.
bool isButtonEnabled(const ToolButtonSpec& button, const DataSet* dataSet);

// Performs a record button's operation on the dataset.
void performRecordOperation(RecordOperation operation, DataSet& dataSet);

struct FunctionKeyAction {
    std::string_view name;
    std::string_view keyName;
    int keyCode;
    std::string_view buttonName;
};

// The function keys; each clicks its button whatever the button's state.
std::span<const FunctionKeyAction> functionKeyActions();

// The state line's text for a new state; nothing for states it leaves alone.
std::optional<std::string> stateLineText(DataSetState state);

} // namespace nb
