// Eight workstations saving documents of one date at once on one database:
// every document must get a number of its own and be stored.
#include "bench_common.h"
#include "raw_firebird.h"
#include "silent_ui.h"

#include "notebatch/note_batch_form.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace nb;

constexpr const char* kDate = "2099/12/31";
constexpr int kWorkstations = 8;
constexpr int kDocumentsEach = 25;

// One workstation: saves its documents, printing each number it was given.
int runWorkstation(const std::string& dir, int documents, FILE* out)
{
    bench::SilentUi ui;
    UserContext user;
    SystemClock clock;
    NoteBatchForm form(NoteBatchEnvironment{ui, user, dir, clock, DateSettings{}, {}, {}});
    form.FormCreate();
    form.CheckBox1.setChecked(false);
    DataSet& lines = form.CDS_NoteBatchSub;
    for (int i = 0; i < documents; ++i) {
        form.clickButton("dbSBtnNew1");
        form.MaskEdit1.setText(kDate);
        form.MaskEdit1Exit();
        lines.append();
        lines.fieldByName("CHK_ID").setAsString("CONCURRENT");
        lines.fieldByName("EXPDATE").setAsString(kDate);
        lines.fieldByName("ADVDATE").setAsString(kDate);
        lines.fieldByName("AMOUNT").setAsFloat(100);
        lines.fieldByName("CURRAMT").setAsFloat(100);
        // Unticked: a ticked line must be a note of the document's account
        // that no other document holds, and these documents have none.
        lines.fieldByName("CHECKED").setAsString("F");
        lines.post();
        form.clickButton("dbSBtnSave");
        std::fprintf(out, "%s\n", form.CDS_NoteBatchMaster.fieldByName("MASTERBILLID").asString().c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir;
    const auto definition = bench::openWorkstation(argc, argv, dir);
    const auto clean = [&] {
        bench::RawFirebird raw(definition.database, definition.userName, definition.password);
        raw.execute(std::string("delete from NOTEBATCH_SUB where BILL_DATE = '") + kDate + "'");
        raw.execute(std::string("delete from NOTEBATCH_MASTER where BILL_DATE = '") + kDate + "'");
        raw.execute(std::string("delete from TEMP_NOTEBATCHID where BILL_DATE = '") + kDate + "'");
    };
    clean();

    std::vector<std::pair<pid_t, FILE*>> children;
    const auto start = std::chrono::steady_clock::now();
    for (int w = 0; w < kWorkstations; ++w) {
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            FILE* out = fdopen(fds[1], "w");
            const int rc = runWorkstation(dir, kDocumentsEach, out);
            std::fclose(out);
            _exit(rc);
        }
        close(fds[1]);
        children.emplace_back(pid, fdopen(fds[0], "r"));
    }
    std::map<std::string, int> numbers;
    char line[64];
    for (auto& [pid, in] : children) {
        while (std::fgets(line, sizeof line, in))
            ++numbers[std::string(line)];
        std::fclose(in);
        waitpid(pid, nullptr, 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int handedOut = 0;
    int duplicates = 0;
    for (const auto& [number, count] : numbers) {
        handedOut += count;
        duplicates += count - 1;
    }
    bench::RawFirebird raw(definition.database, definition.userName, definition.password);
    const std::size_t stored =
        raw.fetchAll(std::string("select MASTERBILLID from NOTEBATCH_MASTER where BILL_DATE = '") + kDate + "'");
    std::fprintf(stderr, "  %d numbers handed out, %zu documents stored of %d saved in %.1f s\n", handedOut,
                 stored, kWorkstations * kDocumentsEach, seconds);
    bench::report("concurrent_duplicates", duplicates);
    bench::report("concurrent_lost_documents", kWorkstations * kDocumentsEach - static_cast<double>(stored));
    bench::report("concurrent_docs_per_s", static_cast<double>(stored) / seconds);
    clean();
}
