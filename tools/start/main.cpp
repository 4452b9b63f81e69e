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

// Said on the terminal always, and in a message window when there is a
// display to show one on (started from the desktop menu, nobody reads the
// terminal).
void tell(const std::string& text, QMessageBox::Icon icon, bool window)
{
    // Flushed at once: the host program replaces this process next.
    (icon == QMessageBox::Critical ? std::cerr : std::cout) << kProgram << ": " << text << std::endl;
    if (!window || !nb::displayAvailable())
        return;
    int argc = 1;
    char name[] = "notebatch-start";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QMessageBox box(icon, QStringLiteral("應收票據批次兌現"), QString::fromStdString(text), QMessageBox::Ok);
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
    tell("已建立您的工作站 (your workstation was made):\n" + options.workstation.string()
             + "\n資料庫與程式都在此資料夾中；之後從選單開啟時都使用這個工作站。"
               "\n(The database and the programs live in this folder; later starts open it.)",
         QMessageBox::Information, options.notice);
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
            if (options.demo)
                tell("--demo 只在建立新的工作站時有效：" + options.workstation.string()
                         + " 已經是工作站，照原樣開啟，不加入示範資料。"
                           "\n要試用示範資料，請指定新的資料夾：notebatch-start --demo --workstation 新資料夾"
                           "\n(--demo has no effect on an existing workstation; name a new folder for the demo.)",
                     QMessageBox::Information, options.notice);
            for (const auto& failure : nb::setup::refreshPrograms(fs::path(nb::HostDir()), options.workstation))
                std::cerr << kProgram << ": keeping the workstation's older program: " << failure << "\n";
        }
        termination.endAsSignalled();
        if (!fs::is_regular_file(host, ec))
            throw std::runtime_error("the workstation " + options.workstation.string()
                                     + " has no host program notebatch; copy the programs into it "
                                       "(notebatch-setup does so when it makes a workstation)");
    } catch (const std::exception& e) {
        tell(std::string("無法開啟工作站 (cannot open the workstation): ") + e.what(), QMessageBox::Critical, true);
        return 1;
    }

    // The window reads its check-mark images from the current folder.
    if (::chdir(options.workstation.c_str()) == 0) {
        char name[] = "notebatch";
        char* hostArgs[] = {name, nullptr};
        ::execv(host.c_str(), hostArgs);
    }
    tell("cannot start " + host.string() + ": " + std::strerror(errno), QMessageBox::Critical, true);
    return 1;
}
