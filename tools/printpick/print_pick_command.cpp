/*
 * Runs the print program. runPrintPick answers --help and --version, parses the command line,
 * checks the form name and takes a single-instance lock. It then makes sure a QApplication exists
 * before printDocument reads the document from the database. printDocument either writes the PDF
 * named by --pdf and returns, or shows the preview window and runs the event loop until the loop
 * quits. Every refusal or failure goes through Reporter, which hands back the exit code for the
 * caller to return.
 */
#include "printpick/print_pick_command.h"

#include "clerkmessage/clerk_message.h"
#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "platform/display.h"
#include "platform/program_info.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "printpick/print_layout.h"
#include "printpick/print_pick_window.h"
#include "ui/qt_translation.h"

#include <QApplication>
#include <QFile>
#include <QTextDocument>

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>

namespace nb::printpick {

namespace {

constexpr const char* kUsage =
    "usage: PrintPick FORM DOCUMENT [--pdf FILE]\n"
    "  Shows the print preview of the cashing document DOCUMENT of the form FORM\n"
    "  (FormNoteBatch), from which it is printed or saved as a PDF. With --pdf the\n"
    "  PDF is written to FILE without a window.\n"
    "  Exit status: 0 done, 1 usage, 2 no such document, 3 database error,\n"
    "  4 a print window is open already, 5 the PDF could not be written.\n"
    "  --help, --version print this text, or the version, and do nothing else.\n";

// Errors go to the error stream always, and to a message window when the
// clerk who pressed the print button is looking.
class Reporter {
public:
    // The message window is used only in preview mode, and only when clerkIsLooking reports that
    // someone can see it; with --pdf, failures go to the error stream alone.
    explicit Reporter(bool windowed) : windowed_(windowed && clerkIsLooking()) {}

    // Returns `code`, so each failure path can end with return report.fail(...).
    int fail(int code, const QString& clerkText, const std::string& detail) const
    {
        std::fprintf(stderr, "PrintPick: %s\n", detail.c_str());
        if (windowed_)
            showClerkMessage(kPrintPickTitle, clerkText.toStdString());
        return code;
    }

private:
    bool windowed_;
};

int printDocument(const PrintPickOptions& options, const Reporter& report, TerminationSignals* termination)
{
    // The cashing window without a document passes an empty number.
    if (options.documentNo.empty())
        return report.fail(kPrintNotFound, QStringLiteral("沒有可列印的兌現單"), "no cashing document given");
    std::optional<PrintDocument> document;
    try {
        // The connection lives only inside the try block, so it is closed before the PDF is
        // written or the window is shown.
        fb::Connection connection("Lodmar");
        document = loadPrintDocument(connection, options.documentNo);
    } catch (const std::exception& error) {
        // Whatever stops the reading ends here, never as an abort.
        const bool fromDatabase = dynamic_cast<const fb::DatabaseError*>(&error) != nullptr;
        return report.fail(kPrintDatabaseError, QStringLiteral("讀取兌現單失敗：\n") + QString::fromUtf8(error.what()),
                           (fromDatabase ? "database error: " : "") + std::string(error.what()));
    }
    if (!document)
        return report.fail(kPrintNotFound,
                           QStringLiteral("找不到兌現單資料：") + QString::fromStdString(options.documentNo)
                               + QStringLiteral("\n請先存檔再列印。"),
                           "cashing document '" + options.documentNo + "' does not exist");

    if (!options.pdfPath.empty()) {
        const std::unique_ptr<QTextDocument> layout = layoutPrintDocument(*document);
        // The name goes to the system byte for byte: a QString would turn a
        // name that is not UTF-8 into another one.
        QFile pdf;
        // O_TRUNC makes an existing file start empty, and the 0666 mode is reduced by the process
        // umask, as usual for open.
        const int fd = ::open(options.pdfPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || !pdf.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) || !writePdf(*layout, pdf))
            return report.fail(kPrintPdfFailed, QString(), "cannot write the PDF file '" + options.pdfPath + "'");
        return kPrintDone;
    }
    // A termination signal quits the loop. The watching thread only posts
    // the quit, so that the window and the database client end on this
    // thread, which uses them.
    QCoreApplication* application = QCoreApplication::instance();
    const ScopedSignalListener quitOnSignal(termination, [application] {
        QMetaObject::invokeMethod(application, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    // One that came before there was a loop to quit.
    if (quitOnSignal.signalled())
        return kPrintDone;
    const ui::QtChineseTexts chineseDialogs;
    PrintPickWindow window(*document);
    window.show();
    // Returns the loop's exit status, which is 0 after a quit, whether it comes from the window
    // closing or from a termination signal.
    return QApplication::exec();
}

// The program's widget application, unless the caller runs one already.
std::unique_ptr<QApplication> ownApplication(int& argc, char** argv)
{
    // A host that already runs a QApplication keeps it. The nullptr tells the caller that nothing
    // was created, and the host's font and name are left as they were.
    if (QApplication::instance())
        return nullptr;
    // QApplication keeps references to argc and argv, so both must outlive it; runPrintPick holds
    // the result until printDocument returns.
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PrintPick"));
    QApplication::setFont(printFont());
    return application;
}

} // namespace

std::variant<PrintPickOptions, std::string> parsePrintPickArgs(const std::vector<std::string>& args)
{
    PrintPickOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Both "--pdf FILE" and "--pdf=FILE" are accepted. An empty name is refused, and a later
        // --pdf replaces an earlier one.
        if (arg == "--pdf") {
            if (i + 1 == args.size() || args[i + 1].empty())
                return std::string("--pdf needs a file name");
            options.pdfPath = args[++i];
        } else if (arg.starts_with("--pdf=")) {
            options.pdfPath = arg.substr(6);
            if (options.pdfPath.empty())
                return std::string("--pdf needs a file name");
        } else if (arg.starts_with("--")) {
            // Any other argument starting with "--" is refused, while a single "-" counts as
            // positional.
            return "unknown option " + arg;
        } else {
            positional.push_back(arg);
        }
    }
    // A single positional argument gives the form alone and leaves documentNo empty, which
    // printDocument reports as no document (status 2). For example, "FormNoteBatch N001 --pdf
    // out.pdf" fills all three fields.
    if (positional.empty())
        return std::string("the form name is missing");
    if (positional.size() > 2)
        return "unexpected argument '" + positional[2] + "'";
    options.form = positional[0];
    if (positional.size() == 2)
        options.documentNo = positional[1];
    return options;
}

int runPrintPick(int argc, char** argv, TerminationSignals* termination)
{
    // argv[0] is dropped, so args holds only what follows the program name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto answered = answerInfoRequest(args, "PrintPick", kUsage, std::cout))
        return *answered;
    const auto parsed = parsePrintPickArgs(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "PrintPick: %s\n%s", error->c_str(), kUsage);
        return kPrintUsage;
    }
    const PrintPickOptions& options = std::get<PrintPickOptions>(parsed);
    // The form name is checked here rather than in parsing, and only the exact text is accepted.
    if (options.form != kCashingFormName) {
        std::fprintf(stderr, "PrintPick: unknown form '%s'; this program prints %s documents\n",
                     options.form.c_str(), kCashingFormName);
        return kPrintUsage;
    }

    const bool windowed = options.pdfPath.empty();
    const Reporter report(windowed);
    // Taken before anything is shown, so a second start leaves no trace.
    std::optional<SingleInstanceLock> running;
    try {
        running = SingleInstanceLock::tryAcquire(kPrintPickLockName);
    } catch (const std::exception& error) {
        return report.fail(kPrintAlreadyRunning, QStringLiteral("無法開啟列印視窗：") + QString::fromUtf8(error.what()),
                           error.what());
    }
    if (!running)
        return report.fail(kPrintAlreadyRunning, QStringLiteral("列印視窗已開啟，請先關閉再列印。"),
                           "a print window (TFormPrintPick) is open already; close it before printing again");

    // Only a --pdf run goes headless, and the platform must be chosen before ownApplication
    // constructs the QApplication. The overwrite flag 1 replaces any value already set.
    if (!windowed && !displayAvailable())
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Held until printDocument returns, so the window and its event loop run within the
    // application's lifetime.
    const std::unique_ptr<QApplication> application = ownApplication(argc, argv);
    return printDocument(options, report, termination);
}

} // namespace nb::printpick
