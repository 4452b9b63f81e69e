/*
 * Holds the rights checks and the state line that data forms share. The rights file is read on
 * creation. Each toolbar click first finishes pending typing (or skips it), then runs the button's
 * rights handler, then the dataset operation. A form without browse rights closes itself from a
 * timer after it shows. setRightsTheEngineRefuses can withdraw a right the file grants; it then
 * counts as refused, with a message naming the database. The status panel shows an announcement
 * when there is one, else the dataset state with an optional note.
 */
#include "forms/base_data_form.h"

#include "data/dataset/dataset.h"
#include "forms/toolbar.h"
#include "platform/silent_abort.h"

#include <stdexcept>

namespace nb {

namespace {

// Buttons that throw the typing away need not check it first: a date the
// user cannot get right must not keep them from cancelling or closing.
// A right the rights file grants and the database does not.
constexpr const char* kRefusedByEngine = "權限不足（資料庫未授權）";

// Cancel, Delete and SpeedButtonN, whose handler closes the form, skip finishTyping.
bool discardsTyping(const ToolButtonSpec& button)
{
    return button.operation == RecordOperation::Cancel || button.operation == RecordOperation::Delete
        || button.name == "SpeedButtonN";
}

} // namespace

BaseDataForm::BaseDataForm(std::string componentName, std::string caption, UserInterface& ui, std::string hostDir)
    : componentName_(std::move(componentName))
    , caption_(std::move(caption))
    , ui_(ui)
    , hostDir_(std::move(hostDir))
{
    stateChange_ = DataSource1.onStateChange([this] { DataSource1StateChange(); });
}

void BaseDataForm::FormCreate()
{
    // hostDir_ is joined to the file name as given, so it must end in its own separator.
    rights.load(hostDir_ + "Power.dat");
}

void BaseDataForm::FormShow()
{
    // CheckRight gives 1 only for a right that is granted and not refused by the engine. Anything
    // else starts the timer that closes the form.
    if (CheckRight("S_BROWSE") != 1)
        Timer1.setEnabled(true);
}

void BaseDataForm::Timer1Timer()
{
    // Disabled first, so the timer fires only once.
    Timer1.setEnabled(false);
    // A rights file that could not be read has been reported already.
    if (rights.loaded())
        ui_.showMessage(refusedByEngine_.count("S_BROWSE") && rights.CheckRight(componentName_, "S_BROWSE") == 1
                            ? kRefusedByEngine
                            : "權限不足");
    // The form is minimized and closed even when no message was shown.
    ui_.minimize();
    ui_.requestClose();
}

void BaseDataForm::DataSource1StateChange()
{
    // A state without state-line text leaves the line and any announcement alone. A new state text
    // clears the announcement.
    if (auto text = stateLineText(DataSource1.state())) {
        stateText_ = std::move(*text);
        announcement_.clear();
        showStateLine();
    }
}

void BaseDataForm::announce(std::string text)
{
    announcement_ = std::move(text);
    showStateLine();
    // Listeners on announced_ are notified after the panel already shows the text.
    announced_.notify();
}

void BaseDataForm::endAnnouncement()
{
    announcement_.clear();
    showStateLine();
}

void BaseDataForm::setStateLineNote(std::string note)
{
    // An unchanged note does not redraw the panel.
    if (note == stateLineNote_)
        return;
    stateLineNote_ = std::move(note);
    showStateLine();
}

void BaseDataForm::showStateLine()
{
    // An announcement hides everything else. Otherwise the note follows the state text after an
    // ideographic space.
    if (!announcement_.empty())
        bsSkinStatusPanel1.setText(announcement_);
    else
        bsSkinStatusPanel1.setText(stateLineNote_.empty() ? stateText_ : stateText_ + "　" + stateLineNote_);
}

void BaseDataForm::clickButton(std::string_view buttonName)
{
    const ToolButtonSpec* button = findToolButton(buttonName);
    // A name without a toolbar spec raises invalid_argument before anything runs.
    if (!button)
        throw std::invalid_argument("No toolbar button " + std::string(buttonName));
    if (!discardsTyping(*button))
        finishTyping();
    // The rights handler runs before the dataset operation. A refused right throws SilentAbort
    // from requireRight, so the operation is skipped.
    runClickHandler(buttonName);
    DataSet* dataSet = DataSource1.dataSet();
    // A button that is not a record button, or a form with no active dataset, does nothing more
    // here.
    if (button->recordButton && dataSet && dataSet->active())
        performRecordOperation(button->operation, *dataSet);
}

void BaseDataForm::executeAction(std::string_view actionName)
{
    // A function key clicks its button, so it goes through the same typing and rights checks.
    for (const auto& action : functionKeyActions())
        if (action.name == actionName)
            return clickButton(action.buttonName);
    throw std::invalid_argument("No action " + std::string(actionName));
}

bool BaseDataForm::isButtonEnabled(std::string_view buttonName) const
{
    const ToolButtonSpec* button = findToolButton(buttonName);
    // False for an unknown button rather than raising, unlike clickButton.
    return button && nb::isButtonEnabled(*button, DataSource1.dataSet());
}

void BaseDataForm::runClickHandler(std::string_view name)
{
    using Handler = void (BaseDataForm::*)();
    // Buttons named here run their handler. Any other name runs nothing, leaving only the record
    // operation.
    static constexpr struct {
        std::string_view button;
        Handler handler;
    } handlers[] = {
        {"dbSBtnNew1", &BaseDataForm::dbSBtnNew1Click},
        {"dbSBtnDelete1", &BaseDataForm::dbSBtnDelete1Click},
        {"dbSBtnEdit", &BaseDataForm::dbSBtnEditClick},
        {"dbSBtnSave", &BaseDataForm::dbSBtnSaveClick},
        {"dbSBtnFirst", &BaseDataForm::dbSBtnFirstClick},
        {"dbSBtnPrior", &BaseDataForm::dbSBtnPriorClick},
        {"dbSBtnNext", &BaseDataForm::dbSBtnNextClick},
        {"dbSBtnLast", &BaseDataForm::dbSBtnLastClick},
        {"SpeedButton1", &BaseDataForm::SpeedButton1Click},
        {"SpeedButton2", &BaseDataForm::SpeedButton2Click},
        {"SpeedButtonA", &BaseDataForm::SpeedButtonAClick},
        {"SpeedButtonN", &BaseDataForm::SpeedButtonNClick},
    };
    for (const auto& entry : handlers)
        if (entry.button == name)
            return (this->*entry.handler)();
}

int BaseDataForm::CheckRight(std::string_view column) const
{
    // Values other than 1 pass through unchanged; a granted right that the engine refuses reads 0.
    const int granted = rights.CheckRight(componentName_, column);
    return granted == 1 && refusedByEngine_.count(column) ? 0 : granted;
}

void BaseDataForm::requireRight(std::string_view column)
{
    // Reads the rights file directly, so it can tell which of the two messages to show.
    const int granted = rights.CheckRight(componentName_, column);
    if (granted == 1 && !refusedByEngine_.count(column))
        return;
    ui_.showMessage(granted == 1 ? kRefusedByEngine : "權限不足...!");
    // SilentAbort ends the click after the message, so clickButton skips the record operation.
    throw SilentAbort();
}

void BaseDataForm::setRightsTheEngineRefuses(std::set<std::string, std::less<>> columns)
{
    // Replaces the whole set. The transparent comparator lets string_view columns be looked up
    // without a copy.
    refusedByEngine_ = std::move(columns);
}

void BaseDataForm::dbSBtnNew1Click() { requireRight("S_INSERT"); }
void BaseDataForm::dbSBtnDelete1Click() { requireRight("S_DELETE"); }
void BaseDataForm::dbSBtnEditClick() { requireRight("S_EDIT"); }
void BaseDataForm::dbSBtnSaveClick() { requireRight("S_POST"); }
void BaseDataForm::dbSBtnFirstClick() { requireRight("S_BROWSE"); }
void BaseDataForm::dbSBtnPriorClick() { requireRight("S_BROWSE"); }
void BaseDataForm::dbSBtnNextClick() { requireRight("S_BROWSE"); }
void BaseDataForm::dbSBtnLastClick() { requireRight("S_BROWSE"); }
void BaseDataForm::SpeedButton1Click() { requireRight("S_BROWSE"); }
void BaseDataForm::SpeedButton2Click() { requireRight("S_PRINT"); }
void BaseDataForm::SpeedButtonAClick() { requireRight("S_AGREE"); }
// Closing needs no right.
void BaseDataForm::SpeedButtonNClick() { ui_.requestClose(); }

} // namespace nb
