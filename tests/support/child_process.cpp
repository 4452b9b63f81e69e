/*
 * Starts a program for a test with posix_spawn, using an environment built from this process's
 * own, and follows its end. running, waitFor and kill reap it with waitpid and keep its status,
 * which exitedWith, killedBy and describeEnd read. ended_ is set once the child is reaped, and the
 * pid is never waited on again after that.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace nb::test {

// The condition is checked at least once, so a condition that already holds returns true even with
// a zero limit.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                           const std::string& workingDir)
{
    std::vector<std::string> variables;
    // A variable of this process is dropped when its name appears in environment, whatever the
    // value given. An empty value therefore removes the variable, since it is not added back
    // below.
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& [given, value] : environment)
            replaced = replaced || given == name;
        if (!replaced)
            variables.push_back(variable);
    }
    for (const auto& [name, value] : environment)
        if (!value.empty())
            variables.push_back(name + "=" + value);

    // posix_spawn takes non-const char* arrays that end in a null pointer. These pointers borrow
    // from argv and variables, which outlive the call.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    // argv[0] is used as a path and is not looked up. When spawning fails, pid_ becomes -1, so
    // started() is false and the other methods do nothing.
    if (::posix_spawn(&pid_, argv.at(0).c_str(), &actions, nullptr, args.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (running())
        kill();
}

bool ChildProcess::running()
{
    // With WNOHANG waitpid returns at once, and only a return of the child's pid means it ended.
    // When it does, status_ holds its status.
    if (started() && !ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_)
        ended_ = true;
    return started() && !ended_;
}

void ChildProcess::signal(int signalNumber)
{
    if (running())
        ::kill(pid_, signalNumber);
}

void ChildProcess::kill()
{
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    // The wait is retried while a signal interrupts it, so the child is reaped before ended_ is
    // set.
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
}

bool ChildProcess::waitFor(std::chrono::milliseconds limit)
{
    if (!started())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 5 ms instead of blocking, so the limit holds; a child already reaped returns
    // true at once.
    while (!ended_) {
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool ChildProcess::exitedWith(int code) const
{
    // These read status_ only once the child has been reaped, so a running child gives false.
    return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == code;
}

bool ChildProcess::killedBy(int signalNumber) const
{
    return ended_ && WIFSIGNALED(status_) && WTERMSIG(status_) == signalNumber;
}

std::string ChildProcess::describeEnd() const
{
    if (!started())
        return "not started";
    if (!ended_)
        return "running";
    if (WIFEXITED(status_))
        return "exit " + std::to_string(WEXITSTATUS(status_));
    return std::string("signal ") + std::to_string(WTERMSIG(status_)) + " (" + strsignal(WTERMSIG(status_)) + ")";
}

} // namespace nb::test
