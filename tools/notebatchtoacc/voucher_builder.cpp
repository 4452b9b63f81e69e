#include "notebatchtoacc/voucher_builder.h"

#include "data/firebird/conflict_retry.h"
#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/query.h"
#include "notebatch/voucher_removal.h"
#include "notebatch/voucher_source.h"
#include "notebatchtoacc/credit_memo.h"
#include "notebatchtoacc/voucher_number.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace nb::voucher {

namespace {

// Competing transfers wait on each other's locks, so a lost race is known
// once the winner has committed and a retry then sees its rows; a voucher
// number the winner took first is the same race lost.
constexpr fb::ConflictRetry kLostRace{10, true, std::chrono::milliseconds(10)};

// The document as its voucher is made of it, under its number.
struct CashingDocument : VoucherSource {
    std::string number;
};

struct VoucherLine {
    std::string account;
    Cents debit = 0;
    Cents credit = 0;
    std::string memo;
};

// The non-empty parts, one blank between them.
std::string joined(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += part;
    }
    return text;
}

std::string bankLedgerAccount(fb::Connection& connection, const std::string& accountId)
{
    fb::Query bank(connection, "SQL_BankAccount");
    bank.addLine("select BANKSUB from BANK_ACCOUNT where ACNT_ID = :ACNT_ID");
    bank.setParam("ACNT_ID", accountId);
    bank.open();
    return bank.eof() ? std::string() : bank.field(0).asString();
}

std::optional<CashingDocument> readDocument(fb::Connection& connection, const std::string& documentNo)
{
    // Locked until the voucher is committed: a deletion or a rewrite of the
    // document waits for it, and one that came first makes this read fail
    // and the retry find the document as it now is.
    std::optional<VoucherSource> source = readVoucherSource(connection, documentNo, true);
    if (!source)
        return std::nullopt;
    CashingDocument document;
    static_cast<VoucherSource&>(document) = std::move(*source);
    document.number = documentNo;
    // A document saved before its bank account had a ledger account takes
    // the account's present one.
    if (document.ledgerAccount.empty() && !document.accountId.empty())
        document.ledgerAccount = bankLedgerAccount(connection, document.accountId);
    return document;
}

// The bank's debit line first, then one credit line per note with an
// amount. The debit is the sum of the credits as they are booked.
std::vector<VoucherLine> planLines(const CashingDocument& document, const VoucherSettings& settings, Cents& total)
{
    using Reason = TransferRefused::Reason;
    const std::string quoted = "cashing document '" + document.number + "'";

    std::vector<VoucherLine> lines(1);
    total = 0;
    for (const VoucherSource::Note& note : document.notes) {
        if (note.localAmount == 0)
            continue;
        lines.push_back({settings.notesReceivableAccount, 0, note.localAmount, creditMemo(note.id, note.customer)});
        total = addCents(total, note.localAmount);
    }
    if (lines.size() == 1 || total <= 0)
        throw TransferRefused(Reason::NothingToTransfer,
                              quoted + " has nothing to transfer: no ticked note with an amount",
                              "兌現單 " + document.number + " 沒有勾選的票據，無法拋轉傳票。");
    if (document.ledgerAccount.empty())
        throw TransferRefused(Reason::NoBankLedgerAccount,
                              "bank account '" + document.accountId + "' of " + quoted + " has no ledger account",
                              "兌現單 " + document.number + " 的銀行帳戶 " + document.accountId
                                  + " 沒有會計科目，無法拋轉傳票。");
    lines.front() = {document.ledgerAccount, total, 0, joined({"兌現存入", document.bankName, document.accountNo})};
    return lines;
}

// A re-transfer keeps the number the document's voucher had on the same
// date, so that a number already written down stays valid.
std::string chooseVoucherNumber(fb::Connection& connection, const std::string& prefix,
                                const std::vector<std::string>& replaced)
{
    for (const std::string& earlier : replaced) {
        if (voucherSequence(earlier, prefix))
            return earlier;
    }
    return nextVoucherNumber(connection, prefix);
}

void writeVoucher(fb::Connection& connection, const CashingDocument& document, const BuiltVoucher& voucher,
                  const std::vector<VoucherLine>& lines)
{
    // The header first: a number taken meanwhile fails here, before the lines.
    fb::Query header(connection, "SQL_AccMast");
    header.addLine("insert into ACC_MAST (MASTERBILLID, VOUCHER_DATE, TOTAL_DEBIT, TOTAL_CREDIT, MEMO, SOURCE_ID)");
    header.addLine(" values (:MASTERBILLID, :VOUCHER_DATE, :TOTAL_DEBIT, :TOTAL_CREDIT, :MEMO, :SOURCE_ID)");
    header.setParam("MASTERBILLID", voucher.number);
    header.setParam("VOUCHER_DATE", document.billDate);
    header.setParam("TOTAL_DEBIT", fromCents(voucher.total));
    header.setParam("TOTAL_CREDIT", fromCents(voucher.total));
    header.setParam("MEMO", voucher.memo);
    header.setParam("SOURCE_ID", document.number);
    header.execSql();

    fb::Query line(connection, "SQL_AccMain");
    line.addLine("insert into ACC_MAIN (MASTERBILLID, LINE_NO, VOUCHER_DATE, ACC_NO, DEBIT, CREDIT, MEMO,");
    line.addLine("  SOURCE_ID, SOURCE_FLAG, REMARK)");
    line.addLine(" values (:MASTERBILLID, :LINE_NO, :VOUCHER_DATE, :ACC_NO, :DEBIT, :CREDIT, :MEMO,");
    line.addLine("  :SOURCE_ID, :SOURCE_FLAG, :REMARK)");
    line.setParam("MASTERBILLID", voucher.number);
    line.setParam("VOUCHER_DATE", document.billDate);
    line.setParam("SOURCE_ID", document.number);
    line.setParam("SOURCE_FLAG", std::string(kCashingSourceFlag));
    line.setParam("REMARK", voucher.memo);
    std::int64_t lineNo = 0;
    for (const VoucherLine& l : lines) {
        line.setParam("LINE_NO", ++lineNo);
        line.setParam("ACC_NO", l.account);
        line.setParam("DEBIT", fromCents(l.debit));
        line.setParam("CREDIT", fromCents(l.credit));
        line.setParam("MEMO", l.memo);
        line.execSql();
    }
}

BuiltVoucher buildOnce(fb::Connection& connection, const std::string& documentNo, const VoucherSettings& settings)
{
    fb::TransactionGuard transaction(connection);
    const std::optional<CashingDocument> document = readDocument(connection, documentNo);
    if (!document)
        throw TransferRefused(TransferRefused::Reason::DocumentNotFound,
                              "cashing document '" + documentNo + "' does not exist",
                              documentNo.empty() ? std::string("沒有兌現單可拋轉傳票。")
                                                 : "找不到兌現單 " + documentNo + "，無法拋轉傳票；請先存檔。");
    const std::optional<std::string> prefix = voucherDatePrefix(document->billDate);
    if (!prefix)
        throw TransferRefused(TransferRefused::Reason::NoCashingDate,
                              "cashing document '" + documentNo + "' has no valid cashing date ('"
                                  + document->billDate + "')",
                              "兌現單 " + documentNo + " 的兌現日期「" + document->billDate + "」不正確，無法拋轉傳票。");

    BuiltVoucher voucher;
    std::vector<VoucherLine> lines;
    try {
        lines = planLines(*document, settings, voucher.total);
    } catch (const TransferRefused& refused) {
        if (refused.reason() != TransferRefused::Reason::NothingToTransfer)
            throw;
        // A document that cashes nothing has no voucher either: an earlier
        // one would credit notes the document no longer holds.
        const std::vector<std::string> removed = VoucherRemoval(connection).removeAll(documentNo);
        transaction.commit();
        if (removed.empty())
            throw;
        std::string numbers;
        for (const std::string& number : removed)
            numbers += (numbers.empty() ? "" : "、") + number;
        throw TransferRefused(refused.reason(), std::string(refused.what()) + "; its earlier voucher was removed",
                              refused.clerkText() + "原有的傳票 " + numbers + " 已刪除。");
    }
    voucher.lineCount = lines.size();
    voucher.memo = voucherMemo(documentNo, document->bankName);

    // The earlier vouchers go, and with them the document's mark of a
    // voucher owed: the one written next is made of the document.
    voucher.replaced = VoucherRemoval(connection).removeAll(documentNo);
    voucher.number = chooseVoucherNumber(connection, *prefix, voucher.replaced);

    writeVoucher(connection, *document, voucher, lines);
    transaction.commit();
    return voucher;
}

} // namespace

std::string voucherMemo(const std::string& documentNo, const std::string& bankName)
{
    return joined({"應收票據兌現", documentNo, bankName});
}

BuiltVoucher buildVoucher(fb::Connection& connection, const std::string& documentNo, const VoucherSettings& settings)
{
    return fb::retryingConflicts(kLostRace, [&] { return buildOnce(connection, documentNo, settings); });
}

} // namespace nb::voucher
