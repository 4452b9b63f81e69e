// From asking for the cashing window to the window shown and idle, against
// a raw fetch of every document header in the same run: on the benchmark's
// 100,000 documents, and, given a second workstation of 1,000,000 header-only
// documents, there too, with the memory the open window adds and the time
// its Last button takes.
#include "bench_common.h"
#include "raw_firebird.h"

#include "module/note_batch_session.h"
#include "ui/note_batch_window.h"
#include "ui/qt_user_interface.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <malloc.h>

#include <filesystem>

namespace {

using namespace nb;

const char* const kAllHeaders = "select * from NOTEBATCH_MASTER\norder by MASTERBILLID";

// The window's own boxes, but an error is kept for the benchmark to stop
// on rather than shown in a box that nobody closes.
class FailingUi : public ui::QtUserInterface {
public:
    void showError(const std::string& text) override { failure = text; }
    std::string failure;
};

struct OpenFigures {
    double openMs = 1e300;
    double rawMs = 1e300;
    double addedMb = 1e300;
    double lastMs = 1e300;
};

// Opens the window `rounds` times on the workstation in `dir`; the best of
// each figure counts, so that caches warm for ours and the raw fetch alike.
OpenFigures measure(std::string dir, int rounds, bool pressLast)
{
    const auto definition = bench::useWorkstation(dir);
    std::filesystem::current_path(dir);
    FailingUi ui;
    UserContext user;
    SearchState search;
    SystemClock clock;
    const module::SessionEnvironment environment{ui, user, search, dir, clock};
    bench::RawFirebird raw(definition.database, definition.userName, definition.password);

    OpenFigures figures;
    std::chrono::steady_clock::time_point start;
    std::size_t residentBefore = 0;
    // A zero timer fires once the event loop has nothing else to do.
    QTimer idle;
    idle.setInterval(0);
    QObject::connect(&idle, &QTimer::timeout, [&] {
        auto* window = qobject_cast<ui::NoteBatchWindow*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        idle.stop();
        // Only the way to the idle window counts, not its closing.
        figures.openMs = std::min(
            figures.openMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        const auto added = static_cast<long long>(bench::residentBytes()) - static_cast<long long>(residentBefore);
        figures.addedMb = std::min(figures.addedMb, static_cast<double>(added) / (1024.0 * 1024.0));
        if (pressLast)
            figures.lastMs = std::min(figures.lastMs,
                                      bench::millisecondsOf([&] { window->toolButton("dbSBtnLast")->click(); }));
        window->requestClose();
    });

    for (int round = 0; round < rounds; ++round) {
        std::size_t rows = 0;
        figures.rawMs = std::min(figures.rawMs, bench::millisecondsOf([&] { rows = raw.fetchAll(kAllHeaders); }));
        if (round == 0)
            std::fprintf(stderr, "  %zu documents in %s\n", rows, dir.c_str());
        malloc_trim(0);
        residentBefore = bench::residentBytes();
        idle.start();
        start = std::chrono::steady_clock::now();
        module::runCashingWindow(environment);
        idle.stop();
        if (!ui.failure.empty())
            throw std::runtime_error(ui.failure);
    }
    std::fprintf(stderr, "  window %.1f ms, raw fetch %.1f ms, %.1f MB added", figures.openMs, figures.rawMs,
                 figures.addedMb);
    if (pressLast)
        std::fprintf(stderr, ", Last %.1f ms", figures.lastMs);
    std::fprintf(stderr, "\n");
    return figures;
}

} // namespace

int main(int argc, char** argv)
try {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORKSTATION_100K [WORKSTATION_1M]\n", argv[0]);
        return 2;
    }
    // Each workstation becomes the current folder in its turn.
    const std::string hundredThousandDir = std::filesystem::absolute(argv[1]).string();
    const std::string millionDir = argc < 3 ? std::string() : std::filesystem::absolute(argv[2]).string();
    QApplication app(argc, argv);
    // The first window pays for what Qt sets up once; it is not measured.
    measure(hundredThousandDir, 1, false);
    const OpenFigures hundredThousand = measure(hundredThousandDir, 5, false);
    bench::report("window_open_ms_100k", hundredThousand.openMs);
    bench::report("window_open_ratio", hundredThousand.openMs / hundredThousand.rawMs);
    if (millionDir.empty()) {
        std::printf("# window_open_ms_1m skipped: no workstation of 1,000,000 documents given\n");
        return 0;
    }
    const OpenFigures million = measure(millionDir, 3, true);
    bench::report("window_open_ms_1m", million.openMs);
    bench::report("window_open_flatness", million.openMs / hundredThousand.openMs);
    bench::report("window_open_ratio_1m", million.openMs / million.rawMs);
    bench::report("header_open_resident_mb_1m", million.addedMb);
    bench::report("last_ratio_1m", million.lastMs / million.rawMs);
} catch (const std::exception& e) {
    std::fprintf(stderr, "nb_bench_window_open: %s\n", e.what());
    return 1;
}
