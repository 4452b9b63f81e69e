#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace nb::setup {

// What one run of the tool has made so far. Unless the run declares itself
// complete, the destructor takes it all away again, newest first, so a
// failed run leaves nothing that looks like a finished workstation.
class SetupUndo {
public:
    SetupUndo() = default;
    ~SetupUndo();
    SetupUndo(const SetupUndo&) = delete;
    SetupUndo& operator=(const SetupUndo&) = delete;

    // A file or a whole folder tree.
    void add(const std::filesystem::path& path);
    void add(const std::vector<std::filesystem::path>& paths);
    // Something that is not a path, such as a database on a server.
    void addAction(std::function<void()> undo);

    void keep() { kept_ = true; }

private:
    std::vector<std::function<void()>> undo_;
    bool kept_ = false;
};

} // namespace nb::setup
