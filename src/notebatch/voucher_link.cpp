#include "notebatch/voucher_link.h"

#include "forms/user_interface.h"

namespace nb {

VoucherLink::VoucherLink(fb::Connection& readConnection, fb::Connection& writeConnection, UserInterface& ui,
                         std::string hostDir, ProgramStarter start, WatchedProgramStarter startWatched)
    : voucherLookup_(readConnection, "SQL_DocumentVoucher",
                     "SELECT masterbillid,SOURCE_ID FROM ACC_MAIN WHERE SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'T'")
    , writeConnection_(writeConnection)
    , removal_(writeConnection)
    , marks_(writeConnection)
    , ui_(ui)
    , hostDir_(std::move(hostDir))
    , start_(std::move(start))
    , startWatched_(std::move(startWatched))
{
}

std::string VoucherLink::sync(const std::string& documentNo, bool linkOn)
{
    if (!linkOn)
        return removeVoucher(documentNo);
    lookUpVoucher(documentNo);
    if (voucherLookup_.field("MASTERBILLID").isNull() || askYesNo(ui_, "傳票已拋轉是否確定重拋. now?")) {
        startBuilder(documentNo);
        return {};
    }
    // The clerk keeps the voucher as it is: one that no longer matches the
    // document must not pass unnoticed.
    if (marks_.isDue(documentNo))
        showWarning(ui_, staleVoucherMessage(documentNo));
    return {};
}

std::string VoucherLink::removeVoucher(const std::string& documentNo)
{
    lookUpVoucher(documentNo);
    const bool hasVoucher = !voucherLookup_.field("MASTERBILLID").isNull();
    if (!hasVoucher && !marks_.isDue(documentNo))
        return {};
    // A voucher's lines, its header and the document's mark go together.
    fb::TransactionGuard transaction(writeConnection_);
    const std::vector<std::string> removed = removal_.removeAll(documentNo);
    transaction.commit();
    std::string voucherNos;
    for (const std::string& voucherNo : removed)
        voucherNos += (voucherNos.empty() ? "" : "、") + voucherNo;
    return voucherNos;
}

void VoucherLink::lookUpVoucher(const std::string& documentNo)
{
    voucherLookup_.setParam("SOURCE_ID", documentNo);
    voucherLookup_.open();
}

void VoucherLink::startBuilder(const std::string& documentNo)
{
    // A builder that refuses or fails tells the clerk itself; one that
    // cannot be started at all is told here, or the voucher would stay
    // missing without anyone knowing.
    const std::string program = hostDir_ + "NoteBatchToAcc";
    const bool started = startWatched_ ? startWatched_(program, {documentNo, "T"},
                                                       [this, documentNo] {
                                                           if (onBuilderEnded)
                                                               onBuilderEnded(documentNo);
                                                       })
                                       : start_(program, {documentNo, "T"});
    if (!started)
        ui_.showError("無法啟動傳票拋轉程式 " + program + "，兌現單 " + documentNo + " 的傳票未產生。");
}

std::string VoucherLink::voucherAfterBuilder(const std::string& documentNo)
{
    lookUpVoucher(documentNo);
    const bool built = !voucherLookup_.field("MASTERBILLID").isNull();
    if (marks_.isDue(documentNo)) {
        showWarning(ui_, built ? staleVoucherMessage(documentNo) : owedVoucherMessage(documentNo));
        return {};
    }
    return built ? voucherLookup_.field("MASTERBILLID").asString() : std::string();
}

} // namespace nb
