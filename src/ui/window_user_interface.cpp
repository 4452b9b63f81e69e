/*
 * Forwards window-side UserInterface requests to a BaseDataWindow held through a QPointer, so each
 * request does nothing before attachWindow or once the window is destroyed. Focus requests and box
 * parents prefer the active modal dialog when there is one.
 */
#include "ui/window_user_interface.h"

#include "ui/base_data_window.h"

#include <QApplication>

namespace nb::ui {

void WindowUserInterface::attachWindow(BaseDataWindow* window) { window_ = window; }

BaseDataWindow* WindowUserInterface::window() const { return window_.data(); }

QWidget* WindowUserInterface::boxParent() const
{
    if (QWidget* top = QApplication::activeModalWidget())
        return top;
    return window_.data();
}

void WindowUserInterface::setFocus(const std::string& controlName)
{
    const QString name = QString::fromStdString(controlName);
    QWidget* top = QApplication::activeModalWidget();
    // A modal that is the window itself, or a name that the dialog lacks, falls through to
    // focusControl.
    if (top && top != window_.data())
        if (auto* control = top->findChild<QWidget*>(name)) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    if (window_)
        window_->focusControl(controlName);
}

void WindowUserInterface::requestClose()
{
    if (window_)
        window_->requestClose();
}

void WindowUserInterface::minimize()
{
    if (window_)
        window_->showMinimized();
}

} // namespace nb::ui
