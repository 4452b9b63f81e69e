#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace nb {

// "NAME=value" entries a started program gets on top of the caller's
// environment, replacing a variable of the same name.
using EnvironmentAdditions = std::vector<std::string>;

// Starts `program` (a path; a relative one is taken from the caller's
// current folder, no search path applies) with `args` after its own name,
// in `workingDir` when given, as a process of its own that outlives the
// caller and is never waited for. No shell is involved, so arguments reach
// the program exactly as given. Returns false, without raising, when the
// program could not be started (missing, not executable, bad folder).
bool startDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir = {}, const EnvironmentAdditions& environment = {});

// A program started by startWatched. Its end is learnt without waiting for
// it and without it being our child: it holds one end of a pipe, which the
// system closes when the program ends. Letting go of the watch leaves the
// program running.
class ProgramWatch {
public:
    explicit ProgramWatch(int endDescriptor) : fd_(endDescriptor) {}
    ~ProgramWatch();
    ProgramWatch(ProgramWatch&& other) noexcept;
    ProgramWatch& operator=(ProgramWatch&& other) noexcept;

    // Becomes readable, at end of file, once the program has ended: for an
    // event loop to watch.
    int descriptor() const { return fd_; }
    // Whether the program has ended, waiting at most `timeout` for it.
    bool ended(std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) const;

private:
    int fd_ = -1;
};

// As startDetached, and the program's end can then be learnt through the
// watch; nothing when the program could not be started. A program that
// passes the descriptor on to programs of its own ends, for the watch, when
// they have ended too.
std::optional<ProgramWatch> startWatched(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& workingDir = {},
                                         const EnvironmentAdditions& environment = {});

} // namespace nb

