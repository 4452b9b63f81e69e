// Eight workstations saving documents of one date at once on one database:
// every document must get a number of its own and be stored. Then rounds of
// a workstation killed (kill -9) while it saves: no document may be left in
// part. On the embedded engine in Classic mode, or, for a workstation whose
// definition names a server, on the Firebird server (figures "server_...").
//
// On the embedded engine a workstation killed while it holds the engine's
// lock table (a mutex in memory the processes share, which does not survive
// its holder) stops every other process of that database until all of them
// have ended; the rounds stop there and say so.
//
//   nb_bench_concurrent WORKSTATION_DIR
//   nb_bench_concurrent --worker WORKSTATION_DIR DOCUMENTS DATE ACCOUNT   (one workstation)
//   nb_bench_concurrent --check WORKSTATION_DIR DATE   (partial documents of a date)
#include "bench_common.h"
#include "raw_firebird.h"
#include "silent_ui.h"

#include "notebatch/note_batch_form.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace nb;

constexpr const char* kDate = "2099/12/31";
constexpr const char* kKillDate = "2099/12/30";
constexpr int kWorkstations = 8;
constexpr int kDocumentsEach = 100;
constexpr int kKillRounds = 100;
constexpr int kKillNotesEach = 40;

// Each workstation cashes notes of a bank account of its own, one note a
// document, so that a document holds what it would in a clerk's hands and
// listing the account's due notes stays short. Accounts "CONC-<w>" and
// "KILL-<round>", notes "<account>-<i>".
std::string noteOf(const std::string& account, int i)
{
    return account + "-" + std::to_string(i);
}

void addAccounts(bench::RawFirebird& raw, const char* prefix, int accounts, int notesEach)
{
    raw.execute(std::string("execute block as declare a integer = 0; declare i integer; begin "
                            "while (a < ") + std::to_string(accounts) + ") do begin "
                "insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, BANKSUB) values ('" + prefix + "' || :a, 'bench', '1102'); "
                "i = 0; while (i < " + std::to_string(notesEach) + ") do begin "
                "insert into CHKRCV (ID, EXPDATE, ADVDATE, AMOUNT, CURRAMT, RATE, TRNACNT_ID, CHK_TYPE) values ('"
                + prefix + "' || :a || '-' || :i, '2099/12/01', '2099/12/01', 100, 100, 1, '" + prefix + "' || :a, '1'); "
                "i = i + 1; end a = a + 1; end end");
}

void removeAccounts(bench::RawFirebird& raw)
{
    for (const char* prefix : {"CONC-", "KILL-"}) {
        raw.execute(std::string("delete from CHKRCV where TRNACNT_ID starting with '") + prefix + "'");
        raw.execute(std::string("delete from BANK_ACCOUNT where ACNT_ID starting with '") + prefix + "'");
    }
}

// One workstation: opens the window's logic, says "ready", waits for a line
// on its input, then saves its documents, printing each number it was given.
int runWorkstation(const std::string& dir, int documents, const std::string& date, const std::string& account)
{
    bench::SilentUi ui;
    UserContext user;
    SystemClock clock;
    NoteBatchForm form(NoteBatchEnvironment{ui, user, dir, clock, DateSettings{}, {}, {}});
    form.FormCreate();
    form.CheckBox1.setChecked(false);
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    DataSet& lines = *form.DataSource2.dataSet();
    for (int i = 0; i < documents; ++i) {
        form.clickButton("dbSBtnNew1");
        form.MaskEdit1.setText(date);
        form.MaskEdit1Exit();
        form.DataSource1.dataSet()->fieldByName("ACNT_ID").setAsString(account);
        if (!lines.locate("CHK_ID", noteOf(account, i)))
            throw std::runtime_error("note " + noteOf(account, i) + " is not listed");
        form.bsSkinDBGrid1CellClick("CHECKED");
        form.clickButton("dbSBtnSave");
        // A refused save leaves the document unsaved: no number to report.
        const std::string number = form.DataSource1.dataSet()->fieldByName("MASTERBILLID").asString();
        if (form.DataSource1.dataSet()->state() != DataSetState::Browse || number.ends_with("xxxx"))
            throw std::runtime_error("the save of " + noteOf(account, i) + " was refused");
        std::printf("%s\n", number.c_str());
        std::fflush(stdout);
    }
    return 0;
}

// A workstation run as a process of its own (this program again), talked to
// through its standard input and output.
class Workstation {
public:
    // With `check`, the run that counts the partial documents of the date.
    Workstation(const char* self, const std::string& dir, int documents, const char* date,
                const std::string& account, bool check = false)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        const std::string count = std::to_string(documents);
        const char* work[] = {self, "--worker", dir.c_str(), count.c_str(), date, account.c_str(), nullptr};
        const char* checking[] = {self, "--check", dir.c_str(), date, nullptr};
        const char** argv = check ? checking : work;
        if (::posix_spawn(&pid_, self, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            throw std::runtime_error("cannot start a workstation");
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = ::fdopen(toChild[1], "w");
        out_ = ::fdopen(fromChild[0], "r");
    }
    ~Workstation()
    {
        std::fclose(in_);
        std::fclose(out_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    // Whether it said "ready" within the time given.
    bool ready(int seconds = 600)
    {
        pollfd fd{::fileno(out_), POLLIN, 0};
        if (::poll(&fd, 1, seconds * 1000) != 1)
            return false;
        char line[64];
        return std::fgets(line, sizeof line, out_) && std::string(line) == "ready\n";
    }
    void go()
    {
        std::fputs("go\n", in_);
        std::fflush(in_);
    }
    // The numbers it reports, until it ends.
    std::vector<std::string> numbers()
    {
        std::vector<std::string> numbers;
        char line[64];
        while (std::fgets(line, sizeof line, out_))
            numbers.emplace_back(line);
        return numbers;
    }
    void kill() { ::kill(pid_, SIGKILL); }
    FILE* output() { return out_; }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

// Partial documents of the date: headers without their one line, lines
// without their header. Printed as one number.
int checkDocuments(int argc, char** argv)
{
    std::string dir;
    const auto definition = bench::openWorkstation(argc - 1, argv + 1, dir);
    bench::RawFirebird raw(definition.database, definition.userName, definition.password);
    const std::string date = argv[3];
    const std::size_t partial =
        raw.fetchAll("select 1 from NOTEBATCH_MASTER m where BILL_DATE = '" + date
                     + "' and (TOTAL_COUNT <> 1 or 1 <> (select count(*) from NOTEBATCH_SUB s "
                       "where s.MASTERBILLID = m.MASTERBILLID))")
        + raw.fetchAll("select 1 from NOTEBATCH_SUB s where BILL_DATE = '" + date
                       + "' and not exists (select 1 from NOTEBATCH_MASTER m where m.MASTERBILLID = s.MASTERBILLID)");
    const std::size_t stored = raw.fetchAll("select 1 from NOTEBATCH_MASTER where BILL_DATE = '" + date + "'");
    std::printf("%zu %zu\n", partial, stored);
    return 0;
}

bool isServer(const std::string& database)
{
    return database.front() != '/' && database.find(':') != std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--worker")
        return runWorkstation(argv[2], std::stoi(argv[3]), argv[4], argv[5]);
    if (argc == 4 && std::string(argv[1]) == "--check")
        return checkDocuments(argc, argv);

    std::string dir;
    const auto definition = bench::openWorkstation(argc, argv, dir);
    const std::string prefix = isServer(definition.database) ? "server_" : "";
    std::optional<bench::RawFirebird> raw;
    raw.emplace(definition.database, definition.userName, definition.password);
    const auto clean = [&](const char* date) {
        for (const char* table : {"NOTEBATCH_SUB", "NOTEBATCH_MASTER", "TEMP_NOTEBATCHID"})
            raw->execute(std::string("delete from ") + table + " where BILL_DATE = '" + date + "'");
    };
    const auto count = [&](const std::string& where, const char* date) {
        return static_cast<double>(raw->fetchAll("select 1 from NOTEBATCH_MASTER m where BILL_DATE = '"
                                                 + std::string(date) + "' and " + where));
    };
    clean(kDate);
    clean(kKillDate);
    removeAccounts(*raw);
    addAccounts(*raw, "CONC-", kWorkstations, kDocumentsEach);
    addAccounts(*raw, "KILL-", kKillRounds, kKillNotesEach);

    // Eight at once: every one opened and ready before the clock starts.
    std::vector<std::unique_ptr<Workstation>> workstations;
    for (int w = 0; w < kWorkstations; ++w) {
        workstations.push_back(
            std::make_unique<Workstation>(argv[0], dir, kDocumentsEach, kDate, "CONC-" + std::to_string(w)));
        if (!workstations.back()->ready())
            throw std::runtime_error("a workstation did not open");
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto& w : workstations)
        w->go();
    std::map<std::string, int> numbers;
    for (auto& w : workstations)
        for (const auto& number : w->numbers())
            ++numbers[number];
    workstations.clear();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int handedOut = 0;
    int duplicates = 0;
    for (const auto& [number, times] : numbers) {
        handedOut += times;
        duplicates += times - 1;
    }
    const double stored = count("1 = 1", kDate);
    std::fprintf(stderr, "  %s: %d numbers handed out, %.0f documents stored of %d saved in %.1f s\n",
                 definition.database.c_str(), handedOut, stored, kWorkstations * kDocumentsEach, seconds);
    bench::report((prefix + "concurrent_duplicates").c_str(), duplicates);
    bench::report((prefix + "concurrent_lost_documents").c_str(), kWorkstations * kDocumentsEach - stored);
    bench::report((prefix + "concurrent_docs_per_s").c_str(), stored / seconds);

    // kill -9 at a random moment of a workstation's saving, round after
    // round. This process keeps no attachment meanwhile, so that a stuck
    // engine cannot hold it up; a separate run counts what was left.
    raw.reset();
    std::mt19937 random(20991230);
    std::uniform_int_distribution<int> killAfterMs(0, 400);
    int reported = 0;
    int rounds = 0;
    bool stuck = false;
    for (; rounds < kKillRounds && !stuck; ++rounds) {
        Workstation victim(argv[0], dir, kKillNotesEach, kKillDate, "KILL-" + std::to_string(rounds));
        if (!victim.ready(120)) {
            stuck = true;
            victim.kill();
            break;
        }
        victim.go();
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        victim.kill();
        reported += static_cast<int>(victim.numbers().size());
    }
    double partial = -1;
    double killStored = -1;
    {
        Workstation check(argv[0], dir, 0, kKillDate, {}, true);
        if (std::fscanf(check.output(), "%lf %lf", &partial, &killStored) != 2)
            partial = killStored = -1;
    }
    std::fprintf(stderr, "  %d kill -9 rounds%s: %d documents reported saved, %.0f stored\n", rounds,
                 stuck ? " (then a workstation could not open: the engine's lock table was left held)" : "",
                 reported, killStored);
    bench::report((prefix + "kill9_rounds").c_str(), rounds);
    bench::report((prefix + "kill9_engine_stuck").c_str(), stuck ? 1 : 0);
    bench::report((prefix + "kill9_partial_documents").c_str(), partial);
    bench::report((prefix + "kill9_lost_documents").c_str(), reported > killStored ? reported - killStored : 0);
    raw.emplace(definition.database, definition.userName, definition.password);
    clean(kDate);
    clean(kKillDate);
    removeAccounts(*raw);
}
