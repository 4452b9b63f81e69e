/*
 * Starts a Firebird command-line tool as a child process without a shell and collects everything
 * it prints. runFirebirdTool builds argv and envp from strings it owns and sends the tool's stdout
 * and stderr into one pipe. It reads that pipe until end of file and calls the checkpoint between
 * reads; when anything throws, stopTool ends and reaps the child before the exception goes on.
 */
#include "setup/firebird_tool.h"

#include "setup/file_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nb::setup {

namespace {

// Our environment with `added` put in, each replacing a variable of its name.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& added)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // An entry without '=' counts as a name made of its whole text.
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [addedName, value] : added)
            replaced = replaced || addedName == name;
        if (!replaced)
            entries.push_back(text);
    }
    for (const auto& [name, value] : added)
        entries.push_back(name + "=" + value);
    return entries;
}

// The pointers point into the strings' own buffers, so `texts` must stay alive and unchanged until
// the spawn; the final null ends the list as posix_spawn expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

class OutputPipe {
public:
    OutputPipe()
    {
        // Close-on-exec keeps both original ends out of the tool; the dup2 actions give it fresh
        // copies as its stdout and stderr, which exec leaves open.
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            throw SetupError(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    ~OutputPipe()
    {
        closeWrite();
        ::close(fds_[0]);
    }
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    // Sets the end to -1 once closed, so a second call or the destructor does not close it again.
    void closeWrite()
    {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// Ends the tool and reaps it, on the way out of an interrupted run. The
// Firebird client in the tool takes SIGTERM as a request to shut down,
// which waits on a server that does not answer: after a few seconds the
// tool is killed.
void stopTool(pid_t pid) noexcept
{
    ::kill(pid, SIGTERM);
    int status = 0;
    // 50 polls 100 ms apart give the tool about five seconds to end by itself before SIGKILL, and
    // the last wait reaps it either way.
    for (int waited = 0; waited < 50; ++waited) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

ToolRun runFirebirdTool(const std::string& tool, const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& environment,
                        const Checkpoint& checkpoint)
{
    std::vector<std::string> argTexts{tool};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> environmentTexts = environmentWith(environment);
    std::vector<char*> argv = pointersTo(argTexts);
    std::vector<char*> envp = pointersTo(environmentTexts);

    OutputPipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool reads end of input at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd(), STDERR_FILENO);
    // The tool starts with no signal blocked and none ignored: this program
    // blocks SIGINT and SIGTERM for its watcher, and the tool must still
    // end when told to.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t terminating;
    sigemptyset(&terminating);
    sigaddset(&terminating, SIGINT);
    sigaddset(&terminating, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &terminating);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, tool.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (spawned != 0)
        throw SetupError("cannot start " + tool + " (" + std::strerror(spawned)
                         + "): Firebird's command-line tools come with the package firebird3.0-utils");
    // Until the parent's copy of the write end is closed, read never sees end of file, even after
    // the tool has exited.
    output.closeWrite();

    ToolRun run;
    try {
        char buffer[4096];
        for (;;) {
            if (checkpoint)
                checkpoint();
            pollfd ready{output.readEnd(), POLLIN, 0};
            // The poll returns at least every 100 ms even while the tool is silent, so the
            // checkpoint is checked about ten times a second.
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            // End of file comes only once every write end is closed, which means the tool and
            // whatever inherited its output are done; a read interrupted by a signal is tried
            // again.
            const ssize_t n = ::read(output.readEnd(), buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
    } catch (...) {
        // Any exception ends the tool before it goes on, not only the checkpoint's; the output
        // read so far is dropped with `run`.
        stopTool(pid);
        throw;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // For example, exit(2) gives status 2, and death by SIGKILL gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace nb::setup
