#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nb::test {

// A workstation played by a process of its own (one of the test's worker
// programs). It inherits the environment, so it opens the same database
// through the same definition files, and is killed if the test leaves early.
// By convention a worker writes "<output>.ready" once it is set up, waits
// for the file "go" in its workstation folder, and writes its results, one
// a line, to the output file.
class WorkerProcess {
public:
    WorkerProcess(const std::string& program, std::vector<std::string> args, std::string output);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool ready() const;
    // True once the worker has ended; its exit status is then known.
    bool poll();
    bool succeeded() const;
    std::vector<std::string> results() const;

private:
    std::string output_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

// Starts the workers together once each is set up, and waits for their end.
// False when one did not get ready or did not end in time.
bool runTogether(std::vector<WorkerProcess*> workers, const std::string& workstationFolder,
                 std::chrono::seconds limit = std::chrono::seconds(240));

} // namespace nb::test
