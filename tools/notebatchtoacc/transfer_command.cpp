#include "notebatchtoacc/transfer_command.h"

#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "notebatch/engine_rights.h"
#include "notebatchtoacc/voucher_builder.h"
#include "platform/ini_file.h"
#include "platform/program_info.h"
#include "platform/termination_signals.h"

#include <exception>
#include <functional>
#include <memory>
#include <ostream>

namespace nb::voucher {

namespace {

constexpr const char* kProgram = "NoteBatchToAcc";

std::string usageText()
{
    return std::string("usage: ") + kProgram + " DOCUMENT " + kCashingSourceFlag + "\n"
           + "  Builds the accounting voucher of the saved cashing document DOCUMENT,\n"
             "  replacing the voucher an earlier transfer made of it.\n"
             "  Exit status: 0 done, 1 usage, 2 document not found or nothing to transfer, 3 database error.\n"
             "  --help, --version print this text, or the version, and do nothing else.\n";
}

void cancel(Firebird::IAttachment& attachment) noexcept
{
    try {
        fb::Status status;
        attachment.cancelOperation(&status, fb_cancel_raise);
    } catch (const Firebird::FbException&) {
        // Nothing running to cancel, or the attachment is gone already.
    }
}

// Cancels what runs on the connection's attachment: the statement fails on
// the thread that runs it, which rolls back and lets go of the database
// itself, so a termination signal never shuts the client down under its
// feet. It holds a reference of its own to the attachment, which so
// outlives any call it makes.
std::function<void()> cancellerOf(fb::Connection& connection)
{
    Firebird::IAttachment* attachment = connection.attachment();
    attachment->addRef();
    auto held = std::make_shared<fb::Ref<Firebird::IAttachment>>(attachment);
    return [held] { cancel(**held); };
}

} // namespace

int runTransferCommand(const std::vector<std::string>& args, const std::string& settingsFolder,
                       std::ostream& out, std::ostream& err, const ClerkNotice& tellClerk,
                       TerminationSignals* signals)
{
    const auto fail = [&](int code, const std::string& clerkText) {
        // Work cut short by a signal ends the program; nobody is asked for an OK.
        if (tellClerk && !(signals && signals->received()))
            tellClerk(clerkText);
        return code;
    };
    if (const auto answered = answerInfoRequest(args, kProgram, usageText(), out))
        return *answered;
    // The source kind is part of the command line the cashing window writes;
    // this builder knows cashing documents only.
    if (args.size() != 2 || args[1] != kCashingSourceFlag) {
        err << usageText();
        return fail(kTransferUsage, "傳票拋轉程式的參數不正確：應為「兌現單號 T」。");
    }
    // Blanks at the end mean nothing to the database's comparison, so the
    // document is found; its voucher must name it as it is stored.
    std::string documentNo = args[0];
    documentNo.erase(documentNo.find_last_not_of(' ') + 1);
    try {
        const VoucherSettings settings = readVoucherSettings(settingsFolder);
        fb::Connection connection("Lodmar");
        // The change log names the suite's user of the workstation beside
        // the clerk the engine knows.
        connection.setSessionValue(kSuiteUserContext,
                                   IniFile(settingsFolder + "Vantrel.ini").readString("privite", "USERID"));
        const std::function<void()> cancelWork = signals ? cancellerOf(connection) : nullptr;
        const ScopedSignalListener cancelOnSignal(signals, cancelWork);
        // One that came before the listener finds the work cancelled here.
        if (cancelOnSignal.signalled())
            cancelWork();
        const BuiltVoucher voucher = buildVoucher(connection, documentNo, settings);
        out << kProgram << ": voucher " << voucher.number << " of cashing document " << documentNo << ", "
            << voucher.lineCount << " lines, total " << centsText(voucher.total);
        if (!voucher.replaced.empty()) {
            out << "; replaced";
            for (const std::string& earlier : voucher.replaced)
                out << ' ' << earlier;
        }
        out << "\n";
        return kTransferDone;
    } catch (const TransferRefused& refused) {
        err << kProgram << ": " << refused.what() << "\n";
        return fail(kTransferRefused, refused.clerkText());
    } catch (const fb::DatabaseError& error) {
        err << kProgram << ": database error: " << error.what() << "\n";
        return fail(kTransferDatabaseError, "兌現單 " + documentNo + " 的傳票拋轉失敗：\n" + error.what());
    } catch (const std::exception& error) {
        err << kProgram << ": " << error.what() << "\n";
        return fail(kTransferDatabaseError, "兌現單 " + documentNo + " 的傳票拋轉失敗：\n" + error.what());
    }
}

} // namespace nb::voucher
