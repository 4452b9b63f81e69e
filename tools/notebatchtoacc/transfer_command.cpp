#include "notebatchtoacc/transfer_command.h"

#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "notebatchtoacc/voucher_builder.h"

#include <exception>
#include <iomanip>
#include <ostream>

namespace nb::voucher {

namespace {

constexpr const char* kProgram = "NoteBatchToAcc";

void printUsage(std::ostream& err)
{
    err << "usage: " << kProgram << " DOCUMENT " << kCashingSourceFlag << "\n"
        << "  Builds the accounting voucher of the saved cashing document DOCUMENT,\n"
        << "  replacing the voucher an earlier transfer made of it.\n"
        << "  Exit status: 0 done, 1 usage, 2 document not found or nothing to transfer, 3 database error.\n";
}

} // namespace

int runTransferCommand(const std::vector<std::string>& args, const std::string& settingsFolder,
                       std::ostream& out, std::ostream& err)
{
    // The source kind is part of the command line the cashing window writes;
    // this builder knows cashing documents only.
    if (args.size() != 2 || args[1] != kCashingSourceFlag) {
        printUsage(err);
        return kTransferUsage;
    }
    const std::string& documentNo = args[0];
    try {
        const VoucherSettings settings = readVoucherSettings(settingsFolder);
        fb::Connection connection("Lodmar");
        const BuiltVoucher voucher = buildVoucher(connection, documentNo, settings);
        out << kProgram << ": voucher " << voucher.number << " of cashing document " << documentNo << ", "
            << voucher.lineCount << " lines, total " << std::fixed << std::setprecision(2) << voucher.total;
        if (!voucher.replaced.empty()) {
            out << "; replaced";
            for (const std::string& earlier : voucher.replaced)
                out << ' ' << earlier;
        }
        out << "\n";
        return kTransferDone;
    } catch (const TransferRefused& refused) {
        err << kProgram << ": " << refused.what() << "\n";
        return kTransferRefused;
    } catch (const fb::DatabaseError& error) {
        err << kProgram << ": database error: " << error.what() << "\n";
        return kTransferDatabaseError;
    } catch (const std::exception& error) {
        err << kProgram << ": " << error.what() << "\n";
        return kTransferDatabaseError;
    }
}

} // namespace nb::voucher
