// Moving from one cashing document to the next in the window's logic: the
// lines reloaded, the department and the voucher looked up.
#include "bench_common.h"

#include "silent_ui.h"
#include "notebatch/note_batch_form.h"

#include <cstdio>


int main(int argc, char** argv)
{
    using namespace nb;
    std::string dir;
    bench::openWorkstation(argc, argv, dir);
    bench::SilentUi ui;
    UserContext user;
    SystemClock clock;
    NoteBatchForm form(NoteBatchEnvironment{ui, user, dir, clock, DateSettings{}, {}, {}});
    form.FormCreate();

    auto measure = [&](int moves) {
        return bench::millisecondsOf([&] {
                   for (int i = 0; i < moves; ++i)
                       form.clickButton("dbSBtnNext");
               })
            / moves;
    };
    measure(20); // warm up
    const double atStart = measure(200);
    form.clickButton("dbSBtnLast");
    for (int i = 0; i < 300; ++i)
        form.clickButton("dbSBtnPrior");
    const double nearEnd = measure(200);
    std::fprintf(stderr, "  %zu documents; %.3f ms per move near the start, %.3f ms near the end\n",
                 form.DataSource1.dataSet()->recordCount(), atStart, nearEnd);
    bench::report("next_document_ms", (atStart + nearEnd) / 2);
}
