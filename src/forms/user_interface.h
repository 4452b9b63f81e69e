#pragma once

#include <optional>
#include <string>

namespace nb {

class ChangeHistory;
class DatePicker;
class SearchDialog;
class StatementReview;

enum class DialogType { Warning, Error, Information, Confirmation };

namespace DialogButton {
constexpr unsigned Ok = 1;
constexpr unsigned Cancel = 2;
constexpr unsigned Yes = 4;
constexpr unsigned No = 8;
} // namespace DialogButton

// Results of a message box, as the suite's rules compare them.
namespace ModalResult {
constexpr int None = 0;
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace ModalResult

// The one way the window logic reaches the person at the screen. The Qt
// layer implements it with real boxes; tests answer it from a script.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // The default error box: the error's text, an error icon, one OK button.
    virtual void showError(const std::string& text) = 0;
    // The plain message box: text, no icon, one OK button.
    virtual void showMessage(const std::string& text) = 0;
    // The form's own message box; returns the ModalResult of the button pressed.
    virtual int messageDlg(const std::string& text, DialogType type, unsigned buttons, int helpContext) = 0;
    // Puts the keyboard focus on the control of that name.
    virtual void setFocus(const std::string& controlName) = 0;
    // A close request to the window: ends its modal run with result Cancel.
    virtual void requestClose() = 0;
    virtual void minimize() = 0;
    // Shows the date picker modally; it records what the user picked.
    virtual void runDatePicker(DatePicker& picker) = 0;
    // Shows the record search dialog modally. Its events reach the dialog's
    // logic; closing it, however it is closed, runs its FormClose.
    virtual void runSearchDialog(SearchDialog& dialog) = 0;
    // Asks for the bank's statement file, starting in `folder`; nothing when
    // the clerk cancels.
    virtual std::optional<std::string> chooseStatementFile(const std::string& folder) = 0;
    // Shows the statement match dialog modally; its buttons reach the review.
    virtual void runStatementMatch(StatementReview& review) = 0;
    // Shows a document's change log modally, read-only.
    virtual void runChangeHistory(ChangeHistory& history) = 0;
};

// A warning with a single OK button.
inline void showWarning(UserInterface& ui, const std::string& text)
{
    ui.messageDlg(text, DialogType::Warning, DialogButton::Ok, 0);
}

// A question with Yes and No; only Yes agrees.
inline bool askYesNo(UserInterface& ui, const std::string& text)
{
    return ui.messageDlg(text, DialogType::Confirmation, DialogButton::Yes | DialogButton::No, 0)
        == ModalResult::Yes;
}

} // namespace nb
