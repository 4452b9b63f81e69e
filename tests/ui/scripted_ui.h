#pragma once

#include "forms/date_picker.h"
#include "forms/search_dialog.h"
#include "notebatch/statement_review.h"
#include "ui/date_picker_dialog.h"
#include "ui/search_dialog_window.h"
#include "ui/statement_file_dialog.h"
#include "ui/statement_match_window.h"
#include "ui/window_user_interface.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nb::test {

// Answers the window's boxes from a script and records every call, in order,
// as "error: ...", "message: ...", "warning: ...", "question: ...",
// "focus: ...", "close", "minimize", "date picker", "search", "statement
// file", "statement match". Focus, close and minimise still reach the
// attached window, so that it behaves as it would with real boxes; with
// realDialogs the date picker, the search dialog, the statement file dialog
// and the statement match dialog are the real windows, for a test to drive.
class ScriptedWindowUi : public ui::WindowUserInterface {
public:
    std::vector<std::string> log;
    std::deque<int> answers; // for questions; an empty script answers No
    // Picks this date by double-click, or closes the picker without a pick.
    std::optional<std::chrono::year_month_day> datePick;
    // Plays the user's part in the search dialog; by default it cancels.
    std::function<void(SearchDialog&)> searchScript;
    bool realDialogs = false;
    // Runs inside each box, while it would be on screen.
    std::function<void(const std::string& entry)> whileBoxShown;

    void showError(const std::string& text) override { record("error: " + text); }
    void showMessage(const std::string& text) override { record("message: " + text); }
    int messageDlg(const std::string& text, DialogType type, unsigned, int) override
    {
        if (type != DialogType::Confirmation) {
            record("warning: " + text);
            return ModalResult::Ok;
        }
        record("question: " + text);
        if (answers.empty())
            return ModalResult::No;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void setFocus(const std::string& controlName) override
    {
        log.push_back("focus: " + controlName);
        WindowUserInterface::setFocus(controlName);
    }
    void requestClose() override
    {
        log.push_back("close");
        WindowUserInterface::requestClose();
    }
    void minimize() override
    {
        log.push_back("minimize");
        WindowUserInterface::minimize();
    }
    void runDatePicker(DatePicker& picker) override
    {
        log.push_back("date picker");
        if (realDialogs) {
            ui::DatePickerDialog(picker, boxParent()).exec();
            return;
        }
        picker.FormShow();
        if (datePick) {
            picker.selectDate(*datePick);
            picker.calendarDoubleClick();
        }
    }
    void runSearchDialog(SearchDialog& dialog) override
    {
        log.push_back("search");
        if (realDialogs) {
            ui::SearchDialogWindow(dialog, *this, boxParent()).exec();
            return;
        }
        dialog.FormActivate();
        if (searchScript)
            searchScript(dialog);
        else
            dialog.cancel();
        dialog.FormClose();
    }

    // Without realDialogs: the statement file picked (none cancels), and the
    // clerk's part in the match dialog (by default it cancels).
    std::optional<std::string> statementFile;
    std::function<void(StatementReview&)> statementScript;
    std::optional<std::string> chooseStatementFile(const std::string& folder) override
    {
        log.push_back("statement file");
        if (realDialogs)
            return ui::chooseStatementFile(boxParent(), folder);
        return statementFile;
    }
    void runStatementMatch(StatementReview& review) override
    {
        log.push_back("statement match");
        if (realDialogs) {
            ui::StatementMatchWindow(review, boxParent()).exec();
            return;
        }
        if (statementScript)
            statementScript(review);
        else
            review.btnCancelClick();
    }

    std::string last() const { return log.empty() ? std::string() : log.back(); }

private:
    void record(const std::string& entry)
    {
        log.push_back(entry);
        if (whileBoxShown)
            whileBoxShown(entry);
    }
};

} // namespace nb::test
