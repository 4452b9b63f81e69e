// The host program: loads NoteBatch.so from its own folder and opens the
// cashing window through the module's one export, inside an application of
// its own as the suite's host runs one. SIGINT and SIGTERM end the window
// as a quit does (what is not saved is not stored, an open save is rolled
// back) and then the program.
#include "platform/display.h"
#include "platform/host_dir.h"
#include "platform/plugin_library.h"
#include "platform/program_info.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr const char* kUsage =
    "usage: notebatch [--help] [--version]\n"
    "\n"
    "Opens the cashing window 應收票據批次兌現 of the workstation in this program's\n"
    "own folder: it loads NoteBatch.so from there, which reads the workstation files\n"
    "(dbxconnections.ini, Power.dat, Vantrel.ini, Vantrel.dat, ...) beside it and\n"
    "starts the sibling programs from there. Make such a folder with notebatch-setup.\n"
    "Start it from the workstation folder: the check-mark images are read from the\n"
    "current folder.\n"
    "\n"
    "  Exit status: 0 the window was shown and closed, 1 the module cannot be loaded.\n"
    "  SIGINT and SIGTERM close the window without storing what is not saved.\n";

using ShowFormFunction = std::int32_t (*)();

void showInOwnApplication(ShowFormFunction showForm, int& argc, char** argv, nb::TerminationSignals& termination)
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("NoteBatch"));
    termination.setListener([&application] {
        QMetaObject::invokeMethod(&application, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    // Run inside the loop, so that a quit reaches the window.
    QTimer::singleShot(0, &application, [showForm] {
        showForm();
        QCoreApplication::quit();
    });
    QApplication::exec();
    termination.setListener({});
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto answered =
            nb::answerInfoRequest(std::vector<std::string>(argv + 1, argv + argc), "notebatch", kUsage, std::cout))
        return *answered;
    nb::TerminationSignals termination(std::chrono::seconds(5));
    const std::string path = nb::HostDir() + "NoteBatch.so";
    try {
        nb::PluginLibrary module(path);
        auto* showForm = reinterpret_cast<ShowFormFunction>(module.resolve("ShowForm"));
        if (!showForm) {
            std::fprintf(stderr, "notebatch: %s does not export ShowForm\n", path.c_str());
            return 1;
        }
        // Without a display the module says so itself.
        if (nb::displayAvailable())
            showInOwnApplication(showForm, argc, argv, termination);
        else
            showForm();
#if defined(__SANITIZE_ADDRESS__)
        // Blocks the module's libraries keep are reachable only while they
        // are loaded: look for leaks before the unload makes them look lost.
        __lsan_do_leak_check();
#endif
    } catch (const nb::EDLLLoadError& e) {
        std::fprintf(stderr, "notebatch: cannot load %s: %s\n", path.c_str(), e.reason().c_str());
        return 1;
    }
    termination.endAsSignalled();
    return 0;
}
