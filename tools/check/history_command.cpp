/*
 * Prints one document's change log. The arguments give a folder and a document number, and the
 * workstation's database there is opened for reading. Each log entry is written as one
 * tab-separated line. Any failure, from bad arguments to a database that keeps no log, becomes a
 * message on err and the cannot-check status.
 */
#include "check/history_command.h"

#include "check/check_command.h"
#include "data/firebird/connection.h"
#include "notebatch/change_history.h"
#include "platform/host_dir.h"
#include "setup/workstation_database.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <stdexcept>

namespace nb::check {

namespace {

constexpr const char* kUsage = "usage: notebatch-check [WORKSTATION_DIR] --history DOCUMENT\n";

struct HistoryRequest {
    std::string folder;
    std::string documentNo;
};

HistoryRequest historyRequest(const std::vector<std::string>& args)
{
    HistoryRequest request;
    bool documentGiven = false;
    // "--history" may appear once and must have a value after it, and at most one plain argument
    // is taken as the folder. For example, "dir --history 123" gives folder dir and document 123,
    // while a second "--history" or a second folder throws.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--history") {
            if (documentGiven || i + 1 >= args.size())
                throw std::invalid_argument(std::string("--history needs one document number\n") + kUsage);
            // The value is consumed here by ++i, so a document number that begins with "-" is
            // still taken.
            request.documentNo = args[++i];
            documentGiven = true;
        } else if (args[i].starts_with("-") || !request.folder.empty()) {
            throw std::invalid_argument("unexpected " + args[i] + "\n" + kUsage);
        } else {
            request.folder = args[i];
        }
    }
    // Without a folder, the workstation the program lives in.
    if (request.folder.empty())
        request.folder = HostDir();
    return request;
}

} // namespace

bool asksForHistory(const std::vector<std::string>& args)
{
    // Only the exact argument "--history" selects this command.
    return std::find(args.begin(), args.end(), "--history") != args.end();
}

int runHistoryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try {
        const HistoryRequest request = historyRequest(args);
        fb::Connection connection(
            "Lodmar", setup::existingWorkstationDatabase(request.folder, {}, "read"));
        ChangeHistory history(connection);
        // Checked before loading, so a database without the log gets a message saying how to
        // upgrade it instead of a failed query.
        if (!history.logKept())
            throw std::runtime_error("the database keeps no change log; run notebatch-setup " + request.folder
                                     + " --upgrade-database");
        history.load(request.documentNo);
        DataSet& entries = history.CDS_History;
        for (entries.first(); !entries.eof(); entries.next()) {
            // The four columns are each followed by a tab, and WHAT comes last with the newline.
            for (const char* column : {"LOGGED_AT", "ENGINE_USER", "SUITE_USER", "CLIENT_ADDRESS"})
                out << entries.fieldByName(column).asString() << '\t';
            out << entries.fieldByName("WHAT").asString() << '\n';
        }
        return kBooksAgree;
    } catch (const std::exception& error) {
        err << "notebatch-check: could not read the change log: " << error.what() << "\n";
        return kCheckImpossible;
    }
}

} // namespace nb::check
