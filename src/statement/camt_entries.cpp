/*
 * Turns one closed camt entry into statement entries, and writes out where in the message an
 * element stands. EntryReader.add checks the credit/debit indicator and passes over debits that
 * return no cheque. It then reads the entry's date and amount and keeps one entry for the whole or
 * one per transaction detail. Details put their group and number into the shared Where so that
 * origins and faults name them. Every fault throws a StatementError naming the file, the line and
 * the element path.
 */
#include "statement/camt_entries.h"

#include "statement/statement_values.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace nb::statement::camt {

// Written into a buffer and made a string once: every entry has one.
std::string Where::text(const char* element) const
{
    // Example: report "Stmt", reportNo 1, entryNo 2, groupNo 1 and detailNo 3 write
    // "Stmt[1]/Ntry[2]/NtryDtls[1]/TxDtls[3]".
    char path[160];
    char* at = path;
    const auto put = [&at](std::string_view part) { at = std::copy(part.begin(), part.end(), at); };
    const auto number = [&at](std::size_t n) { at = std::to_chars(at, at + 20, n).ptr; };
    put(report);
    put("[");
    number(reportNo);
    put("]");
    // A zero number leaves its part out: zero entryNo stops at the report, and zero detailNo at
    // the entry.
    if (entryNo) {
        put("/Ntry[");
        number(entryNo);
        put("]");
    }
    if (detailNo) {
        put("/NtryDtls[");
        number(groupNo);
        put("]/TxDtls[");
        number(detailNo);
        put("]");
    }
    std::string text(path, at);
    if (element)
        text.append("/").append(element);
    return text;
}

void fail(const std::string& fileName, std::size_t line, const std::string& where, const std::string& why)
{
    throw StatementError("銀行入帳檔 \"" + fileName + "\" 第 " + std::to_string(line) + " 行，元素 " + where + "："
                         + why);
}

namespace {

class EntryReader {
    struct Amount {
        Cents cents = 0;
        std::string currency;
    };

public:
    EntryReader(Where& where, const std::string& fileName, Statement& statement)
        : where_(where), fileName_(fileName), statement_(statement)
    {
    }

    void add(const EntryText& entry)
    {
        if (entry.direction != "CRDT" && entry.direction != "DBIT")
            fail(where_.text("CdtDbtInd"), "借貸別「" + entry.direction + "」不是 CRDT 或 DBIT");
        // An entry returns a cheque when RvslInd is "true" or "1" or its code is family RCHQ with
        // sub-family UPCQ; among debits, only such entries are kept.
        const bool entryReturned = entry.reversal == "true" || entry.reversal == "1" || returnsCheque(entry.code);
        if (entry.direction == "DBIT" && !entryReturned)
            return;

        StatementEntry base;
        base.returned = entryReturned;
        // ValDt wins over BookgDt; with neither, the date stays unset.
        if (entry.valueDate.present)
            base.valueDate = valueDateOf(entry.valueDate, "ValDt");
        else if (entry.bookingDate.present)
            base.valueDate = valueDateOf(entry.bookingDate, "BookgDt");
        // The entry's amount is required even when every detail carries its own.
        if (!entry.amount.present)
            fail(where_.text("Amt"), "沒有金額");
        const Amount total = amountOf(entry.amount, "Amt");

        // One entry stands for the whole when the first group has no details and there is at most
        // one group, as with a single empty NtryDtls (groups 1, detailsInFirstGroup 0). Otherwise
        // each detail is kept.
        if (entry.detailsInFirstGroup == 0 && entry.groups < 2) {
            base.amount = total.cents;
            base.currency = total.currency;
            base.origin = where_.text();
            keep(std::move(base));
        } else {
            // The entry's own amount stands for its only detail's.
            const bool onlyDetail = entry.groups == 1 && entry.detailsInFirstGroup == 1;
            for (std::size_t i = 0; i < entry.details; ++i)
                readDetail(entry.detailSlots[i], base, onlyDetail ? &total : nullptr);
            // Cleared so that anything named after the details points at the entry, not its last
            // detail.
            where_.groupNo = where_.detailNo = 0;
        }
    }

private:
    void readDetail(const DetailText& detail, const StatementEntry& base, const Amount* entryAmount)
    {
        // Set first so that any fault in this detail names it.
        where_.groupNo = detail.groupNo;
        where_.detailNo = detail.detailNo;
        StatementEntry item;
        item.valueDate = base.valueDate;
        item.returned = base.returned || returnsCheque(detail.code);
        Amount amount;
        // The detail's own Amt comes first, then AmtDtls/TxAmt/Amt, then the entry's amount where
        // it is the only detail.
        if (detail.amount.present)
            amount = amountOf(detail.amount, "Amt");
        else if (detail.inDetails.present)
            amount = amountOf(detail.inDetails, "AmtDtls/TxAmt/Amt");
        else if (entryAmount)
            amount = *entryAmount;
        else
            fail(where_.text(), "沒有金額（Amt）");
        item.amount = amount.cents;
        item.currency = std::move(amount.currency);
        // Free remittance text (Ustrd) is no reference: it is not read.
        item.chequeNumber = detail.chequeNumber.empty() ? detail.creditorReference : detail.chequeNumber;
        item.origin = where_.text();
        keep(std::move(item));
    }

    void keep(StatementEntry entry)
    {
        if (statement_.entries.size() == kMaxStatementEntries)
            fail(entry.origin, "超過 " + std::to_string(kMaxStatementEntries) + " 筆入帳");
        statement_.entries.push_back(std::move(entry));
    }

    Amount amountOf(const AmountText& amount, const char* element) const
    {
        // Example: "1,000.00" fails on its comma and "-5.00" on its sign, whatever parseAmount
        // makes of them.
        const std::optional<Cents> cents = parseAmount(amount.text);
        // The schema's amounts are plain decimals: no sign, no separators.
        if (!cents || *cents < 0 || amount.text.find_first_of(",$()+-") != std::string::npos)
            fail(where_.text(element), "金額「" + amount.text + "」不是正確的數字");
        return {*cents, upperAscii(amount.currency)};
    }

    std::optional<std::chrono::year_month_day> valueDateOf(const DateText& holder, const char* element) const
    {
        const std::string& text = holder.date.empty() ? holder.dateTime : holder.date;
        // Besides parsing, the text must be at least ten characters long with a hyphen as its
        // fifth character.
        const auto parsed = parseStatementDate(text);
        // ISO dates only: year, month and day with hyphens.
        if (!parsed || text.size() < 10 || text[4] != '-')
            fail(where_.text(element), "日期「" + text + "」不是正確的日期");
        return parsed;
    }

    // Whether a bank transaction code says an unpaid cheque.
    static bool returnsCheque(const CodeText& code) { return code.subFamily == "UPCQ" && code.family == "RCHQ"; }

    [[noreturn]] void fail(const std::string& where, const std::string& why) const
    {
        // The line is asked of the parser only when a callback is set; otherwise 0 is reported.
        camt::fail(fileName_, where_.line ? where_.line() : 0, where, why);
    }

    Where& where_;
    const std::string& fileName_;
    Statement& statement_;
};

} // namespace

void addEntries(const EntryText& entry, Where& where, const std::string& fileName, Statement& statement)
{
    EntryReader(where, fileName, statement).add(entry);
}

} // namespace nb::statement::camt
