#pragma once

#include "ui/window_user_interface.h"

#include <QString>

namespace nb::ui {

// The real message boxes. Every box is a modal QMessageBox with standard
// buttons, so Enter, Esc and the buttons' accelerators behave as usual.
class QtUserInterface : public WindowUserInterface {
public:
    void showError(const std::string& text) override;
    // No icon, centred on the screen.
    void showMessage(const std::string& text) override;
    // Warning: OK. Confirmation: Yes and No, where Esc and closing mean No.
    int messageDlg(const std::string& text, DialogType type, unsigned buttons, int helpContext) override;
    void runDatePicker(DatePicker& picker) override;
    void runSearchDialog(SearchDialog& dialog) override;
    std::optional<std::string> chooseStatementFile(const std::string& folder) override;
    void runStatementMatch(StatementReview& review) override;
    void runChangeHistory(ChangeHistory& history) override;

private:
    // The window's title, else the cashing window's caption.
    QString boxTitle() const;
};

} // namespace nb::ui
