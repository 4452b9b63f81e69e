#include "platform/process_launcher.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string_view>
#include <utility>

namespace nb {

namespace {

class Pipe {
public:
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            m_read = fds[0];
            m_write = fds[1];
        }
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return m_read >= 0; }
    int readEnd() const { return m_read; }
    int writeEnd() const { return m_write; }
    void closeRead()
    {
        if (m_read >= 0)
            ::close(m_read);
        m_read = -1;
    }
    void closeWrite()
    {
        if (m_write >= 0)
            ::close(m_write);
        m_write = -1;
    }
    // The reading end is someone else's to close now.
    void releaseRead() { m_read = -1; }

private:
    int m_read = -1;
    int m_write = -1;
};

// Between fork and exec only async-signal-safe calls are allowed, so the
// child reports a failure by writing errno into the pipe and leaving.
[[noreturn]] void failChild(int reportFd)
{
    const int error = errno;
    [[maybe_unused]] const auto ignored = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// The caller's environment with `additions` put over it, made before the
// fork: building it in the child would allocate, which is not safe there.
std::vector<std::string> environmentWith(const EnvironmentAdditions& additions)
{
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view name = nameOf(*entry);
        const bool replaced = std::any_of(additions.begin(), additions.end(),
                                          [&](const std::string& added) { return nameOf(added) == name; });
        if (!replaced)
            entries.emplace_back(*entry);
    }
    entries.insert(entries.end(), additions.begin(), additions.end());
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the grandchild: a clean signal state, no descriptor of ours
// beyond the standard three (and `keepFd`, when there is one), then the
// program.
[[noreturn]] void execProgram(const char* program, char* const argv[], char* const envp[], const char* workingDir,
                              int reportFd, int keepFd)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &defaultAction, nullptr);

    // Our descriptors (a lock file, the database) must not live on in the program.
    ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
    if (keepFd >= 0 && ::fcntl(keepFd, F_SETFD, 0) != 0)
        failChild(reportFd);
    if (workingDir && ::chdir(workingDir) != 0)
        failChild(reportFd);
    ::execve(program, argv, envp);
    failChild(reportFd);
}

// Starts the program as startDetached describes; `keepFd`, when not -1,
// stays open in the program.
bool launch(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
            const EnvironmentAdditions& environment, int keepFd)
{
    if (program.empty())
        return false;
    // Made absolute first: a working folder must not change which file runs.
    std::error_code ec;
    const std::string programPath = std::filesystem::absolute(program, ec).string();
    if (ec)
        return false;

    std::vector<std::string> argStrings;
    argStrings.reserve(args.size() + 1);
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = pointersTo(argStrings);
    std::vector<std::string> environmentStrings = environmentWith(environment);
    std::vector<char*> envp = pointersTo(environmentStrings);
    const char* dir = workingDir.empty() ? nullptr : workingDir.c_str();

    Pipe report;
    if (!report.ok())
        return false;

    // Fork twice: the middle process exits at once and is reaped here, so
    // the program is adopted by init and never becomes our zombie.
    const pid_t middle = ::fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        ::setsid();
        const pid_t child = ::fork();
        if (child < 0)
            failChild(report.writeEnd());
        if (child == 0)
            execProgram(programPath.c_str(), argv.data(), envp.data(), dir, report.writeEnd(), keepFd);
        ::_exit(0);
    }
    report.closeWrite();
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }

    // The pipe closes on a successful exec; anything read is the child's errno.
    int childError = 0;
    ssize_t n;
    while ((n = ::read(report.readEnd(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    return n == 0;
}

} // namespace

bool startDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir, const EnvironmentAdditions& environment)
{
    return launch(program, args, workingDir, environment, -1);
}

std::optional<ProgramWatch> startWatched(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir, const EnvironmentAdditions& environment)
{
    Pipe end;
    if (!end.ok() || !launch(program, args, workingDir, environment, end.writeEnd()))
        return std::nullopt;
    // Only the program holds the writing end now.
    end.closeWrite();
    ProgramWatch watch(end.readEnd());
    end.releaseRead();
    return watch;
}

ProgramWatch::~ProgramWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ProgramWatch::ProgramWatch(ProgramWatch&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ProgramWatch& ProgramWatch::operator=(ProgramWatch&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool ProgramWatch::ended(std::chrono::milliseconds timeout) const
{
    pollfd watched{fd_, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&watched, 1, static_cast<int>(timeout.count()))) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

} // namespace nb
