/*
 * Starts a watched program and turns the readability of its descriptor into one call of `ended` on
 * the event loop. The connection's lambda holds the watch, so the watch lives as long as its
 * notifier. owner_ parents every notifier, so destroying the watchers destroys each notifier and,
 * with it, the pending call.
 */
#include "module/program_watchers.h"

#include "platform/process_launcher.h"

#include <QSocketNotifier>

#include <memory>

namespace nb::module {

bool ProgramWatchers::start(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workingDir, const std::vector<std::string>& environment,
                            std::function<void()> ended)
{
    std::optional<ProgramWatch> started = startWatched(program, args, workingDir, environment);
    if (!started)
        return false;
    auto watch = std::make_shared<ProgramWatch>(std::move(*started));
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(watch->descriptor()), QSocketNotifier::Read, &owner_);
    // The notifier goes first, then the connection with the watch and so
    // its descriptor.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, watch, ended = std::move(ended)] {
                         // Disabled at once, so a descriptor that stays readable cannot fire again
                         // before deleteLater removes the notifier, and the watch with it.
                         notifier->setEnabled(false);
                         notifier->deleteLater();
                         if (ended)
                             ended();
                     });
    return true;
}

} // namespace nb::module
