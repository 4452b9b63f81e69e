#pragma once

#include "data/dataset/data_source.h"
#include "forms/controls.h"
#include "forms/operation_rights.h"
#include "forms/user_interface.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace nb {

// The logic of the suite's data-entry window: a toolbar of record buttons on
// one main data source, function keys, a state line, and a right checked
// before most operations. A derived window sets DataSource1's dataset and
// overrides handlers, calling the base handler first.
class BaseDataForm {
public:
    BaseDataForm(std::string componentName, std::string caption, UserInterface& ui, std::string hostDir);
    virtual ~BaseDataForm() = default;
    BaseDataForm(const BaseDataForm&) = delete;
    BaseDataForm& operator=(const BaseDataForm&) = delete;

    const std::string& componentName() const { return componentName_; }
    const std::string& caption() const { return caption_; }
    const std::string& hostDir() const { return hostDir_; }
    UserInterface& ui() const { return ui_; }

    // --- Window events ---
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose() {}
    virtual void FormDestroy() {}
    void Timer1Timer();

    // --- Toolbar and keys ---
    // What is being typed is finished first (finishTyping), unless the
    // button throws it away (cancel, delete, close); then the button's click
    // handler and, for a record button, its operation on the main dataset
    // when one is open. Errors propagate to the caller, which reports them
    // (runGuarded).
    void clickButton(std::string_view buttonName);
    // Applies what the user typed into a field that has not yet been left,
    // with that field's checks; a refusal raises and stops the action.
    virtual void finishTyping() {}
    // A function key clicks its button without looking at its enabled state.
    void executeAction(std::string_view actionName);
    bool isButtonEnabled(std::string_view buttonName) const;

    // A note after the state on the state line, about what is current in
    // the window; empty for none.
    void setStateLineNote(std::string note);
    // What an action just did ("已儲存兌現單 …"): the state line says it in
    // place of the state and its note until the window ends it a few
    // seconds later (endAnnouncement), or until the state changes.
    void announce(std::string text);
    void endAnnouncement();
    // Told of each announcement, also of one that repeats the last.
    [[nodiscard]] Subscription onAnnouncement(std::function<void()> listener)
    {
        return announced_.add(std::move(listener));
    }

    // --- Rights ---
    // The right as the rights file grants it, refused where the engine
    // refuses it.
    int CheckRight(std::string_view column) const;
    // Shows "權限不足...!" and aborts silently unless the right is granted;
    // a right only the engine refuses says so.
    void requireRight(std::string_view column);
    // The rights (columns of the rights file) the database does not grant
    // the user the window connects as.
    void setRightsTheEngineRefuses(std::set<std::string, std::less<>> columns);

    // --- Click handlers ---
    virtual void dbSBtnNew1Click();
    virtual void dbSBtnDelete1Click();
    virtual void dbSBtnEditClick();
    virtual void dbSBtnSaveClick();
    virtual void dbSBtnFirstClick();
    virtual void dbSBtnPriorClick();
    virtual void dbSBtnNextClick();
    virtual void dbSBtnLastClick();
    virtual void SpeedButton1Click();
    virtual void SpeedButton2Click();
    virtual void SpeedButtonAClick();
    virtual void SpeedButtonNClick();

    DataSource DataSource1;
    OperationRights rights;
    TimerControl Timer1{"Timer1", 1000};
    TextControl bsSkinStatusPanel1{"bsSkinStatusPanel1"};

private:
    void DataSource1StateChange();
    void showStateLine();
    void runClickHandler(std::string_view buttonName);

    std::string componentName_;
    std::string caption_;
    UserInterface& ui_;
    std::string hostDir_;
    Subscription stateChange_;
    std::string stateText_;
    std::string stateLineNote_;
    std::string announcement_;
    Listeners<> announced_;
    std::set<std::string, std::less<>> refusedByEngine_;
};

} // namespace nb
