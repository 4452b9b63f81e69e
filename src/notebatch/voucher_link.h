#pragma once

#include "data/firebird/query.h"
#include "notebatch/voucher_due.h"

#include <functional>
#include <string>
#include <vector>

namespace nb {

class UserInterface;

// Starts a sibling program without waiting for it; false when it could not.
using ProgramStarter = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
// The same, and `ended` runs later, on the window's thread, once the program
// has ended.
using WatchedProgramStarter = std::function<bool(const std::string& program, const std::vector<std::string>& args,
                                                 std::function<void()> ended)>;

// Keeps a cashing document's accounting voucher in step with the link box:
// with the link on, the voucher builder is started for the document (after a
// question when a voucher exists already); with it off, an existing voucher
// is removed by its voucher number, together with the document's mark of a
// voucher to be built again, in one transaction on the write connection.
class VoucherLink {
public:
    // With `startWatched` the builder's end is heard of; without it the
    // builder is started by `start` like any program.
    VoucherLink(fb::Query& linkedLookup, fb::Query& unlinkedLookup, fb::Connection& writeConnection,
                UserInterface& ui, std::string hostDir, ProgramStarter start, WatchedProgramStarter startWatched = {});

    void sync(const std::string& documentNo, bool linkOn);

    // Warns the clerk when the document's voucher is still to be built
    // again: once a builder started for it has ended without building it.
    void warnIfStillDue(const std::string& documentNo);

    // Told the document number once a builder started for it has ended.
    std::function<void(const std::string& documentNo)> onBuilderEnded;

private:
    void startBuilder(const std::string& documentNo);
    void removeVoucher(const std::string& documentNo);

    fb::Query& linkedLookup_;
    fb::Query& unlinkedLookup_;
    fb::Connection& writeConnection_;
    fb::Query removal_;
    VoucherDueTable marks_;
    UserInterface& ui_;
    std::string hostDir_;
    ProgramStarter start_;
    WatchedProgramStarter startWatched_;
};

} // namespace nb
