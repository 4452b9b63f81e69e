#pragma once

#include "forms/date_picker.h"
#include "forms/search_dialog.h"
#include "forms/user_interface.h"
#include "notebatch/change_history.h"
#include "notebatch/statement_review.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace nb::ui {
class QtUserInterface;
}

namespace nb::test {

// Answers the boxes from a script and records every call, in order, as
// "error: ...", "message: ...", "warning: ...", "question: ...",
// "focus: ...", "close", "minimize", "date picker", "search",
// "statement file in: FOLDER", "statement match".
//
// ScriptedUi stands in for the whole screen of the window logic.
// ScriptedWindowUi (which needs "ui/qt_user_interface.h") serves a real
// window: focus, close and minimise still reach the attached window, so that
// it behaves as it would with real boxes, and with realDialogs the date
// picker, the search dialog, the statement file dialog and the statement
// match dialog are the real windows, for a test to drive.
template <typename Screen>
class Scripted : public Screen {
    static constexpr bool kOnAWindow = !std::is_same_v<Screen, UserInterface>;

public:
    std::vector<std::string> log;
    std::deque<int> answers; // for questions; an empty script answers No
    // Picks this date by double-click, or closes the picker without a pick.
    std::optional<std::chrono::year_month_day> datePick;
    // Plays the user's part in the search dialog; by default it cancels.
    std::function<void(SearchDialog&)> searchScript;
    // The statement file picked; none cancels the file dialog.
    std::optional<std::string> statementFile;
    // Plays the clerk's part in the statement match dialog; by default it cancels.
    std::function<void(StatementReview&)> statementScript;
    std::function<void(ChangeHistory&)> historyScript;
    // Runs inside each box, while it would be on screen.
    std::function<void(const std::string& entry)> whileBoxShown;
    // On a window: the dialogs are the real ones and the scripts above unused.
    bool realDialogs = false;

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
        if constexpr (kOnAWindow)
            Screen::setFocus(controlName);
    }
    void requestClose() override
    {
        log.push_back("close");
        if constexpr (kOnAWindow)
            Screen::requestClose();
    }
    void minimize() override
    {
        log.push_back("minimize");
        if constexpr (kOnAWindow)
            Screen::minimize();
    }

    void runDatePicker(DatePicker& picker) override
    {
        log.push_back("date picker");
        if constexpr (kOnAWindow)
            if (realDialogs)
                return Screen::runDatePicker(picker);
        picker.FormShow();
        if (datePick) {
            picker.selectDate(*datePick);
            picker.calendarDoubleClick();
        }
    }
    void runSearchDialog(SearchDialog& dialog) override
    {
        log.push_back("search");
        if constexpr (kOnAWindow)
            if (realDialogs)
                return Screen::runSearchDialog(dialog);
        dialog.FormActivate();
        if (searchScript)
            searchScript(dialog);
        else
            dialog.cancel();
        dialog.FormClose();
    }
    std::optional<std::string> chooseStatementFile(const std::string& folder) override
    {
        log.push_back("statement file in: " + folder);
        if constexpr (kOnAWindow)
            if (realDialogs)
                return Screen::chooseStatementFile(folder);
        return statementFile;
    }
    void runStatementMatch(StatementReview& review) override
    {
        log.push_back("statement match");
        if constexpr (kOnAWindow)
            if (realDialogs)
                return Screen::runStatementMatch(review);
        if (statementScript)
            statementScript(review);
        else
            review.btnCancelClick();
    }

    void runChangeHistory(ChangeHistory& history) override
    {
        log.push_back("history: " + history.documentNo());
        if constexpr (kOnAWindow)
            if (realDialogs)
                return Screen::runChangeHistory(history);
        if (historyScript)
            historyScript(history);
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

using ScriptedUi = Scripted<UserInterface>;
using ScriptedWindowUi = Scripted<ui::QtUserInterface>;

} // namespace nb::test
