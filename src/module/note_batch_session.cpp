#include "module/note_batch_session.h"

#include "module/program_watchers.h"
#include "notebatch/note_batch_form.h"
#include "platform/process_launcher.h"
#include "platform/window_start.h"
#include "ui/check_mark_images.h"
#include "ui/note_batch_window.h"
#include "ui/qt_translation.h"
#include "ui/window_user_interface.h"

#include <memory>

namespace nb::module {

namespace {

void reportQuietly(UserInterface& ui, const char* text) noexcept
{
    try {
        ui.showError(text);
    } catch (...) {
        // Nothing may leave the session, not even a failing error box.
    }
}

SessionResult run(const SessionEnvironment& env)
{
    // The file dialogs, the buttons of the boxes and the fields' menus speak
    // the window's language while it runs.
    const ui::QtChineseTexts chineseDialogs;
    ui::CheckMarkImages images;
    std::unique_ptr<NoteBatchForm> form;
    // Gone before the form, so that no program's end reaches a form that is gone.
    ProgramWatchers watchers;
    // Sibling programs start in the host program's folder, beside their
    // files, marked as started by the window: they show the clerk why they
    // refuse or fail only then.
    const EnvironmentAdditions marked{windowStartMark()};
    try {
        form = std::make_unique<NoteBatchForm>(NoteBatchEnvironment{
            env.ui, env.user, env.hostDir, env.clock, DateSettings::forWorkstation(env.hostDir),
            [&images](const std::string& fileName) { images.load(fileName); },
            [hostDir = env.hostDir, marked](const std::string& program, const std::vector<std::string>& args) {
                return startDetached(program, args, hostDir, marked);
            },
            &env.search,
            [&watchers, hostDir = env.hostDir, marked](const std::string& program,
                                                       const std::vector<std::string>& args,
                                                       std::function<void()> ended) {
                return watchers.start(program, args, hostDir, marked, std::move(ended));
            }});
    } catch (const std::exception& e) {
        reportQuietly(env.ui, e.what());
        return {};
    }

    SessionResult result;
    {
        ui::NoteBatchWindow window(*form, images);
        env.ui.attachWindow(&window);
        // The window opens whatever its create and show handlers report.
        window.guarded([&] { form->FormCreate(); });
        window.show();
        window.guarded([&] { form->FormShow(); });
        result.modalResult = window.runModal();
        result.endedByQuit = window.endedByQuit();
        window.guarded([&] { form->FormDestroy(); });
        env.ui.attachWindow(nullptr);
    }
    images.clear();
    return result;
}

} // namespace

SessionResult runCashingWindow(const SessionEnvironment& environment) noexcept
{
    try {
        return run(environment);
    } catch (const std::exception& e) {
        environment.ui.attachWindow(nullptr);
        reportQuietly(environment.ui, e.what());
    } catch (...) {
        environment.ui.attachWindow(nullptr);
    }
    return {};
}

} // namespace nb::module
