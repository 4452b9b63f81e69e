#pragma once

#include "forms/user_interface.h"

#include <QPointer>

class QWidget;

#include <string>

namespace nb::ui {

class BaseDataWindow;

// The half of the user interface that acts on the window itself: focus,
// close requests, minimising. The logic is built before its window, so the
// window is attached later; until then these requests do nothing.
class WindowUserInterface : public UserInterface {
public:
    void attachWindow(BaseDataWindow* window);
    BaseDataWindow* window() const;

    // The control is looked for in the dialog on top first (a search dialog
    // over the window), then in the window.
    void setFocus(const std::string& controlName) override;
    void requestClose() override;
    void minimize() override;

protected:
    // Where a box goes: over the dialog on top, else over the window.
    QWidget* boxParent() const;

private:
    QPointer<BaseDataWindow> window_;
};

} // namespace nb::ui
