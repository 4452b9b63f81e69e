#pragma once

#include "data/firebird/query.h"
#include "notebatch/voucher_due.h"
#include "notebatch/voucher_removal.h"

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
    // The voucher is looked up on `readConnection`, outside any transaction,
    // and removed on `writeConnection`.
    VoucherLink(fb::Connection& readConnection, fb::Connection& writeConnection, UserInterface& ui,
                std::string hostDir, ProgramStarter start, WatchedProgramStarter startWatched = {});

    // Returns the number of the voucher it removed, empty when none.
    std::string sync(const std::string& documentNo, bool linkOn);

    // Once a builder started for the document has ended: the number of the
    // voucher it built, or empty after a warning to the clerk when the
    // voucher is still to be built again.
    std::string voucherAfterBuilder(const std::string& documentNo);

    // Told the document number once a builder started for it has ended.
    std::function<void(const std::string& documentNo)> onBuilderEnded;

private:
    // Positions voucherLookup_ on the document's voucher, if any.
    void lookUpVoucher(const std::string& documentNo);
    void startBuilder(const std::string& documentNo);
    std::string removeVoucher(const std::string& documentNo);

    // The document's voucher number, whether the link is on or off.
    fb::Query voucherLookup_;
    fb::Connection& writeConnection_;
    VoucherRemoval removal_;
    VoucherDueTable marks_;
    UserInterface& ui_;
    std::string hostDir_;
    ProgramStarter start_;
    WatchedProgramStarter startWatched_;
};

} // namespace nb
