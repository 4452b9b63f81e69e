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
#include <memory>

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

struct Opening {
    double openMs = 0;
    double addedMb = 0;
    double lastMs = 0;
};

// One workstation's window and the raw connection that fetches its headers.
class Workstation {
public:
    explicit Workstation(std::string dir) : dir_(std::move(dir))
    {
        const auto definition = bench::useWorkstation(dir_);
        raw_ = std::make_unique<bench::RawFirebird>(definition.database, definition.userName, definition.password);
    }

    double rawFetchMs(std::size_t& rows)
    {
        return bench::millisecondsOf([&] { rows = raw_->fetchAll(kAllHeaders); });
    }

    // Opens the window, waits for it to be idle, presses Last if asked, closes it.
    Opening open(bool pressLast)
    {
        bench::useWorkstation(dir_);
        std::filesystem::current_path(dir_);
        FailingUi ui;
        UserContext user;
        SearchState search;
        SystemClock clock;
        const module::SessionEnvironment environment{ui, user, search, dir_, clock};

        Opening opening;
        std::chrono::steady_clock::time_point start;
        // A zero timer fires once the event loop has nothing else to do.
        QTimer idle;
        idle.setInterval(0);
        malloc_trim(0);
        const std::size_t residentBefore = bench::residentBytes();
        QObject::connect(&idle, &QTimer::timeout, [&] {
            auto* window = qobject_cast<ui::NoteBatchWindow*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            idle.stop();
            // Only the way to the idle window counts, not its closing.
            opening.openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const auto added = static_cast<long long>(bench::residentBytes()) - static_cast<long long>(residentBefore);
            opening.addedMb = static_cast<double>(added) / (1024.0 * 1024.0);
            if (pressLast)
                opening.lastMs = bench::millisecondsOf([&] { window->toolButton("dbSBtnLast")->click(); });
            window->requestClose();
        });
        idle.start();
        start = std::chrono::steady_clock::now();
        module::runCashingWindow(environment);
        if (!ui.failure.empty())
            throw std::runtime_error(ui.failure);
        return opening;
    }

private:
    std::string dir_;
    std::unique_ptr<bench::RawFirebird> raw_;
};

double best(double a, double b) { return std::min(a, b); }

} // namespace

int main(int argc, char** argv)
try {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORKSTATION_100K [WORKSTATION_1M]\n", argv[0]);
        return 2;
    }
    // Each workstation becomes the current folder in its turn.
    Workstation hundredThousand(std::filesystem::absolute(argv[1]).string());
    std::unique_ptr<Workstation> million;
    if (argc > 2)
        million = std::make_unique<Workstation>(std::filesystem::absolute(argv[2]).string());
    QApplication app(argc, argv);

    // The first window pays for what Qt sets up once; it is not measured.
    hundredThousand.open(false);
    if (million)
        million->open(false);
    // The two take turns, so that both see the machine alike; the best of
    // each counts.
    double open100k = 1e300;
    double open1m = 1e300;
    double addedMb1m = 1e300;
    for (int round = 0; round < 7; ++round) {
        open100k = best(open100k, hundredThousand.open(false).openMs);
        if (million) {
            const Opening opening = million->open(false);
            open1m = best(open1m, opening.openMs);
            addedMb1m = best(addedMb1m, opening.addedMb);
        }
    }
    std::size_t rows = 0;
    double raw100k = 1e300;
    for (int round = 0; round < 5; ++round)
        raw100k = best(raw100k, hundredThousand.rawFetchMs(rows));
    std::fprintf(stderr, "  %zu documents: window %.1f ms, raw fetch %.1f ms\n", rows, open100k, raw100k);
    bench::report("window_open_ms_100k", open100k);
    bench::report("window_open_ratio", open100k / raw100k);
    if (!million) {
        std::printf("# window_open_ms_1m skipped: no workstation of 1,000,000 documents given\n");
        return 0;
    }

    // Last against the raw fetch of every header, in turns; three rounds,
    // since one of a few seconds on a shared machine is easily disturbed.
    double raw1m = 1e300;
    double last1m = 1e300;
    for (int round = 0; round < 3; ++round) {
        raw1m = best(raw1m, million->rawFetchMs(rows));
        last1m = best(last1m, million->open(true).lastMs);
    }
    std::fprintf(stderr, "  %zu documents: window %.1f ms, raw fetch %.1f ms, Last %.1f ms, %.1f MB added\n", rows,
                 open1m, raw1m, last1m, addedMb1m);
    bench::report("window_open_ms_1m", open1m);
    bench::report("window_open_flatness", open1m / open100k);
    bench::report("window_open_ratio_1m", open1m / raw1m);
    bench::report("header_open_resident_mb_1m", addedMb1m);
    bench::report("last_ratio_1m", last1m / raw1m);
} catch (const std::exception& e) {
    std::fprintf(stderr, "nb_bench_window_open: %s\n", e.what());
    return 1;
}
