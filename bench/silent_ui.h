#pragma once

#include "forms/date_picker.h"
#include "forms/user_interface.h"

#include <cstdio>
#include <string>

namespace nb::bench {

// Answers every question with Yes and reports errors on stderr, so a
// benchmark drives the window logic with nobody at the screen.
class SilentUi : public UserInterface {
public:
    void showError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
    void showMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    int messageDlg(const std::string& text, DialogType type, unsigned, int) override
    {
        if (type != DialogType::Confirmation)
            std::fprintf(stderr, "warning: %s\n", text.c_str());
        return ModalResult::Yes;
    }
    void setFocus(const std::string&) override {}
    void requestClose() override {}
    void minimize() override {}
    void runDatePicker(DatePicker&) override {}
    void runSearchDialog(SearchDialog&) override {}
    std::optional<std::string> chooseStatementFile(const std::string&) override { return std::nullopt; }
    void runStatementMatch(StatementReview&) override {}
    void runChangeHistory(ChangeHistory&) override {}
};

} // namespace nb::bench
