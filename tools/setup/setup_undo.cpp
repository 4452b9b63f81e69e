#include "setup/setup_undo.h"

#include <system_error>

namespace nb::setup {

SetupUndo::~SetupUndo()
{
    if (kept_)
        return;
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // Clearing up is best effort; the run's own error is what the user needs.
        }
    }
}

void SetupUndo::add(const std::filesystem::path& path)
{
    undo_.push_back([path] {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    });
}

void SetupUndo::add(const std::vector<std::filesystem::path>& paths)
{
    for (const auto& path : paths)
        add(path);
}

void SetupUndo::addAction(std::function<void()> undo)
{
    undo_.push_back(std::move(undo));
}

} // namespace nb::setup
