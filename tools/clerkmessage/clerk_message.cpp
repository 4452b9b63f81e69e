/*
 * Shows the clerk a warning window, and builds the notice that the sibling programs call with
 * their message text. clerkMessageWindow captures the title and returns a function that checks
 * clerkIsLooking on each call. Only when that check passes does it call showClerkMessage, so a run
 * nobody watches never waits on a window.
 */
#include "clerkmessage/clerk_message.h"

#include "platform/display.h"
#include "platform/window_start.h"
#include "ui/qt_translation.h"
#include "ui/window_font.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

namespace nb {

void showClerkMessage(const std::string& title, const std::string& text)
{
    // An application made here lives only until this function returns; an existing one is used as
    // it is.
    std::unique_ptr<QApplication> own;
    if (!QApplication::instance()) {
        // QApplication keeps references to these for its whole life.
        static int argc = 1;
        static char programName[] = "NoteBatch";
        static char* argv[] = {programName, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    }
    // Declared before the box, so it is destroyed after the box's exec has ended.
    const ui::QtChineseTexts chineseButtons;
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ClerkMessage"));
    box.setFont(ui::windowFont());
    box.exec();
}

bool clerkIsLooking()
{
    return startedByCashingWindow() && displayAvailable();
}

ClerkNotice clerkMessageWindow(const std::string& title)
{
    return [title](const std::string& text) {
        if (clerkIsLooking())
            showClerkMessage(title, text);
    };
}

} // namespace nb
