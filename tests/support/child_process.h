#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace nb::test {

// Polls `condition` every `interval` until it holds (true) or `limit` has
// passed (false).
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval = std::chrono::milliseconds(10));

// A program a test starts and ends: killed (SIGKILL) and reaped when the
// object goes while it still runs.
class ChildProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // `argv[0]` is the program's path; `environment` adds to or replaces
    // variables of this process's environment; an empty value removes one.
    explicit ChildProcess(const std::vector<std::string>& argv, const Environment& environment = {},
                          const std::string& workingDir = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int signalNumber);
    // SIGKILL, then waits for the end.
    void kill();
    // True when the program ended within `limit`.
    bool waitFor(std::chrono::milliseconds limit);
    // Looks whether it has ended meanwhile.
    bool running();

    bool exitedWith(int code) const;
    bool killedBy(int signalNumber) const;
    // "exit 3", "signal 9", "running": for failure messages.
    std::string describeEnd() const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

} // namespace nb::test
