// From asking for the cashing window to the window shown and idle, on the
// benchmark's 100,000 documents, against a raw fetch of the same headers.
#include "bench_common.h"
#include "raw_firebird.h"

#include "module/note_batch_session.h"
#include "ui/note_batch_window.h"
#include "ui/qt_user_interface.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>

int main(int argc, char** argv)
{
    using namespace nb;
    std::string dir;
    const auto definition = bench::openWorkstation(argc, argv, dir);
    std::filesystem::current_path(dir);
    QApplication app(argc, argv);
    ui::QtUserInterface ui;
    UserContext user;
    SearchState search;
    SystemClock clock;
    const module::SessionEnvironment environment{ui, user, search, dir, clock};

    // A zero timer fires once the event loop has nothing else to do.
    std::chrono::steady_clock::time_point shown;
    QTimer idle;
    idle.setInterval(0);
    QObject::connect(&idle, &QTimer::timeout, [&] {
        auto* window = qobject_cast<ui::NoteBatchWindow*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        shown = std::chrono::steady_clock::now();
        window->requestClose();
    });

    bench::RawFirebird raw(definition.database, definition.userName, definition.password);
    double bestOpen = 1e300;
    double bestRaw = 1e300;
    for (int round = 0; round < 5; ++round) {
        bestRaw = std::min(bestRaw, bench::millisecondsOf(
                                        [&] { raw.fetchAll("select * from NOTEBATCH_MASTER\norder by MASTERBILLID"); }));
        idle.start();
        const auto start = std::chrono::steady_clock::now();
        module::runCashingWindow(environment);
        idle.stop();
        // Only the way to the idle window counts, not its closing.
        bestOpen = std::min(bestOpen, std::chrono::duration<double, std::milli>(shown - start).count());
    }
    std::fprintf(stderr, "  window %.1f ms, raw fetch %.1f ms\n", bestOpen, bestRaw);
    bench::report("window_open_ratio", bestOpen / bestRaw);
}
