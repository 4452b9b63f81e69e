#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace nb::module {

// Starts sibling programs whose end the window wants to hear of, and tells
// it on its own thread, through the event loop, once each has ended. What
// is still running when the watchers go is no longer heard of.
class ProgramWatchers {
public:
    ProgramWatchers() = default;
    ProgramWatchers(const ProgramWatchers&) = delete;
    ProgramWatchers& operator=(const ProgramWatchers&) = delete;

    // As startDetached in `workingDir`; false when the program could not be started.
    bool start(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
               const std::vector<std::string>& environment, std::function<void()> ended);

private:
    // Parent of one notifier per running program.
    QObject owner_;
};

} // namespace nb::module
