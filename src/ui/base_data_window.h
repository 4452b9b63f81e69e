#pragma once

#include "data/dataset/data_source.h"
#include "forms/base_data_form.h"
#include "forms/handler_guard.h"

#include <QDialog>

#include <map>
#include <string>
#include <string_view>
#include <utility>

class QAction;
class QFrame;
class QLabel;
class QTimer;
class QToolButton;

namespace nb::ui {

// The suite's data-entry window around a BaseDataForm: the toolbar of
// record buttons, the function keys, the state line, the rights timer and
// the modal run with its close rules. A derived window fills workArea().
class BaseDataWindow : public QDialog {
    Q_OBJECT
public:
    explicit BaseDataWindow(BaseDataForm& form, QWidget* parent = nullptr);

    BaseDataForm& form() const { return form_; }
    UserInterface& userInterface() const { return form_.ui(); }

    // Runs one event handler as the window contains errors: quiet on a
    // silent abort, anything else in the default error box.
    template <typename Handler>
    bool guarded(Handler&& handler)
    {
        return runGuarded(form_.ui(), std::forward<Handler>(handler));
    }

    QFrame* toolbarFrame() const { return toolbarFrame_; }
    QFrame* workArea() const { return workArea_; }
    QToolButton* toolButton(std::string_view name) const;

    // Shows the window modally until a close request (or a quit) ends it;
    // returns the modal result.
    int runModal();
    // Whether the last modal run was ended by the application quitting,
    // which skips the close handler.
    bool endedByQuit() const { return endedByQuit_; }

    // A close request sets the result to Cancel; once the handler that made
    // it has returned, the close handler runs and, unless it fails, the
    // modal run ends.
    void requestClose();
    // Focuses the control of that object name, if the window has one.
    void focusControl(const std::string& name);

protected:
    // After a function key's action has run without a refusal: what the
    // derived window adds to it, as its button would on a click.
    virtual void functionKeyDone(std::string_view /*actionName*/) {}
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    class QuitWatcher;

    void buildFrame();
    void buildToolbar();
    void buildActions();
    void bindStateLine();
    void bindTimer();
    void updateButtons();
    void finishCloseRequest();
    void endByQuit();

    BaseDataForm& form_;
    QFrame* toolbarFrame_ = nullptr;
    QFrame* workArea_ = nullptr;
    QLabel* stateLine_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* announcementShown_ = nullptr;
    std::map<std::string, QToolButton*, std::less<>> buttons_;
    Subscription buttonsFollowData_;
    Subscription stateLineFollows_;
    Subscription announcementsEnd_;
    Subscription timerFollows_;
    bool closePending_ = false;
    bool finished_ = false;
    bool endedByQuit_ = false;
};

} // namespace nb::ui
