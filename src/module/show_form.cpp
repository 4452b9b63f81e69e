#include "module/note_batch_session.h"
#include "platform/display.h"
#include "platform/host_dir.h"
#include "ui/qt_user_interface.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Who works at this workstation (read anew by every window) and what the
// record search remembers: kept for as long as the library is loaded.
nb::UserContext moduleUserContext;
nb::SearchState moduleSearchState;

std::unique_ptr<QApplication> makeOwnApplication()
{
    // QApplication keeps references to these for its whole life.
    static int argc = 1;
    static char programName[] = "NoteBatch";
    static char* argv[] = {programName, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("NoteBatch"));
    return application;
}

nb::module::SessionResult showCashingWindow()
{
    nb::ui::QtUserInterface ui;
    nb::SystemClock clock;
    const nb::module::SessionEnvironment environment{ui, moduleUserContext, moduleSearchState, nb::HostDir(), clock};
    return nb::module::runCashingWindow(environment);
}

std::int32_t showForm()
{
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing) {
        // Widgets need a widget application and its thread.
        if (!qobject_cast<QApplication*>(existing) || QThread::currentThread() != existing->thread())
            return 0;
        const nb::module::SessionResult result = showCashingWindow();
        // The quit that ended the window belongs to the host's loop as well.
        if (result.endedByQuit)
            QMetaObject::invokeMethod(existing, &QCoreApplication::quit, Qt::QueuedConnection);
        return result.modalResult == nb::ModalResult::Ok ? -1 : 0;
    }

    if (!nb::displayAvailable()) {
        std::fputs("NoteBatch: no display to show the window on\n", stderr);
        return 0;
    }
    auto application = makeOwnApplication();
    // Run inside the application's own loop, so that a quit reaches the
    // window as it would in a host that runs one.
    nb::module::SessionResult result;
    QTimer::singleShot(0, application.get(), [&result] {
        result = showCashingWindow();
        QCoreApplication::exit(0);
    });
    application->exec();
    return result.modalResult == nb::ModalResult::Ok ? -1 : 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t ShowForm()
{
    try {
        return showForm();
    } catch (...) {
        return 0;
    }
}
