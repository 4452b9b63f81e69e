#pragma once

#include "forms/date_picker.h"
#include "forms/search_dialog.h"
#include "forms/user_interface.h"
#include "notebatch/statement_review.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nb::test {

// Answers the window logic's boxes from a script and remembers what it was
// shown, in order, as "error: ...", "message: ...", "warning: ...",
// "question: ...", "focus: ...", "close", "minimize".
class ScriptedUi : public UserInterface {
public:
    std::vector<std::string> log;
    std::deque<int> answers; // for questions; an empty script answers No

    void showError(const std::string& text) override { log.push_back("error: " + text); }
    void showMessage(const std::string& text) override { log.push_back("message: " + text); }
    int messageDlg(const std::string& text, DialogType type, unsigned, int) override
    {
        if (type != DialogType::Confirmation) {
            log.push_back("warning: " + text);
            return ModalResult::Ok;
        }
        log.push_back("question: " + text);
        if (answers.empty())
            return ModalResult::No;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void setFocus(const std::string& controlName) override { log.push_back("focus: " + controlName); }
    void requestClose() override { log.push_back("close"); }
    void minimize() override { log.push_back("minimize"); }
    // Picks this date by double-click, or closes the picker without a pick.
    std::optional<std::chrono::year_month_day> datePick;
    void runDatePicker(DatePicker& picker) override
    {
        log.push_back("date picker");
        picker.FormShow();
        if (datePick) {
            picker.selectDate(*datePick);
            picker.calendarDoubleClick();
        }
    }

    // Plays the user's part in the search dialog; the dialog is activated
    // before and closed after it.
    std::function<void(SearchDialog&)> searchScript;
    void runSearchDialog(SearchDialog& dialog) override
    {
        log.push_back("search dialog");
        dialog.FormActivate();
        if (searchScript)
            searchScript(dialog);
        dialog.FormClose();
    }

    // The statement file the clerk picks; none cancels the file dialog.
    std::optional<std::string> statementFile;
    std::optional<std::string> chooseStatementFile(const std::string& folder) override
    {
        log.push_back("statement file in: " + folder);
        return statementFile;
    }
    // Plays the clerk's part in the statement match dialog; by default it cancels.
    std::function<void(StatementReview&)> statementScript;
    void runStatementMatch(StatementReview& review) override
    {
        log.push_back("statement match");
        if (statementScript)
            statementScript(review);
        else
            review.btnCancelClick();
    }

    std::string last() const { return log.empty() ? std::string() : log.back(); }
};

} // namespace nb::test
