// notebatch-start, what the desktop menu runs: opens the cashing window on
// the user's workstation folder, making that folder the first time.
#include "platform/display.h"
#include "platform/host_dir.h"
#include "platform/program_info.h"
#include "platform/termination_signals.h"
#include "setup/file_output.h"
#include "setup/setup_run.h"
#include "setup/workstation_programs.h"
#include "start/start_options.h"
#include "ui/qt_translation.h"
#include "ui/window_font.h"

#include <QApplication>
#include <QMessageBox>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nb::start::StartOptions;

constexpr const char* kProgram = "notebatch-start";

// Said on standard output, for whoever started this from a terminal; the
// clerk at the menu sees the window, which says what a new workstation lacks.
void tell(const std::string& text)
{
    // Flushed at once: the host program replaces this process next.
    std::cout << kProgram << ": " << text << std::endl;
}

// A start that fails: on the error stream, and in a message window in
// Chinese when there is a display (from the desktop menu nobody reads the
// terminal). `why` is the detail for the terminal.
void fail(const std::string& clerkText, const std::string& why)
{
    std::cerr << kProgram << ": " << why << std::endl;
    if (!nb::displayAvailable())
        return;
    int argc = 1;
    char name[] = "notebatch-start";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const nb::ui::QtChineseTexts chineseButtons;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("應收票據批次兌現"),
                    QString::fromStdString(clerkText + "\n\n原因：" + why), QMessageBox::Ok);
    box.setFont(nb::ui::windowFont());
    box.exec();
}

void makeWorkstation(const StartOptions& options, nb::TerminationSignals& termination)
{
    std::vector<std::string> args{options.workstation.string()};
    if (options.demo)
        args.emplace_back("--demo");
    std::ostringstream summary;
    std::ostringstream errors;
    const auto checkpoint = [&termination] {
        if (termination.received())
            throw nb::setup::SetupError("stopped by a signal; nothing of this start is kept");
    };
    if (nb::setup::runSetupCommand(args, summary, errors, nb::setup::processEnvironment, checkpoint) != 0)
        throw std::runtime_error("the workstation " + options.workstation.string()
                                 + " could not be made:\n" + errors.str());
    tell(std::string(options.demo ? "made the demo workstation " : "made your workstation ")
         + options.workstation.string() + "; the database and the programs live in this folder, later starts open it");
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto answered = nb::answerInfoRequest(args, kProgram, nb::start::startUsageText(), std::cout))
        return *answered;
    StartOptions options;
    try {
        options = nb::start::parseStartOptions(args, nb::setup::processEnvironment);
    } catch (const nb::setup::UsageError& e) {
        std::cerr << kProgram << ": " << e.what() << "\n\n" << nb::start::startUsageText();
        return 2;
    }

    const fs::path host = options.workstation / "notebatch";
    try {
        nb::TerminationSignals termination(std::chrono::seconds(10));
        std::error_code ec;
        if (!fs::exists(options.workstation / "dbxconnections.ini", ec)) {
            makeWorkstation(options, termination);
        } else {
            for (const auto& failure : nb::setup::refreshPrograms(fs::path(nb::HostDir()), options.workstation))
                std::cerr << kProgram << ": keeping the workstation's older program: " << failure << "\n";
        }
        termination.endAsSignalled();
        if (!fs::is_regular_file(host, ec))
            throw std::runtime_error("the workstation " + options.workstation.string()
                                     + " has no host program notebatch; copy the programs into it "
                                       "(notebatch-setup does so when it makes a workstation)");
    } catch (const std::exception& e) {
        fail("無法開啟工作站 " + options.workstation.string() + "。", std::string("cannot open the workstation: ") + e.what());
        return 1;
    }

    // The window reads its check-mark images from the current folder.
    if (::chdir(options.workstation.c_str()) == 0) {
        char name[] = "notebatch";
        char* hostArgs[] = {name, nullptr};
        ::execv(host.c_str(), hostArgs);
    }
    fail("無法啟動 " + host.string() + "。", "cannot start " + host.string() + ": " + std::strerror(errno));
    return 1;
}
