/*
 * Runs worker programs as child processes and coordinates them through files. ready() looks for
 * "<output>.ready". runTogether writes "go" into the workstation folder once each worker is ready
 * or has already ended, then polls until all have exited. results() reads the output file line by
 * line, and the destructor kills and reaps a worker still running.
 */
#include "notebatch/worker_process.h"

#include "support/child_process.h"
#include "support/text_files.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace nb::test {

WorkerProcess::WorkerProcess(const std::string& program, std::vector<std::string> args, std::string output)
    : output_(std::move(output))
{
    // argv[0] is the program itself; args is owned here, so the data() pointers stay valid through
    // the spawn.
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // On failure pid_ stays -1, so started() is false and poll() never waits on it.
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
}

WorkerProcess::~WorkerProcess()
{
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool WorkerProcess::ready() const
{
    return std::filesystem::exists(output_ + ".ready");
}

bool WorkerProcess::poll()
{
    // WNOHANG returns at once while the child runs; once it is reaped, exited_ stops any second
    // waitpid on that pid.
    if (!exited_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_)
        exited_ = true;
    return exited_;
}

bool WorkerProcess::succeeded() const
{
    return exited_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

std::vector<std::string> WorkerProcess::results() const
{
    std::vector<std::string> lines;
    std::ifstream in(output_);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool runTogether(std::vector<WorkerProcess*> workers, const std::string& workstationFolder, std::chrono::seconds limit)
{
    auto all = [&](auto test) { return std::all_of(workers.begin(), workers.end(), [&](auto* w) { return test(*w); }); };
    if (!all([](WorkerProcess& w) { return w.started(); }))
        return false;
    // A worker that already ended counts as settled, so one that dies during setup does not hold
    // the wait until the limit.
    if (!waitUntil([&] { return all([](WorkerProcess& w) { return w.ready() || w.poll(); }); }, limit,
                   std::chrono::milliseconds(20)))
        return false;
    writeTextFile(workstationFolder + "go", "");
    return waitUntil([&] { return all([](WorkerProcess& w) { return w.poll(); }); }, limit,
                     std::chrono::milliseconds(20));
}

} // namespace nb::test
