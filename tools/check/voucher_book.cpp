/*
 * Rebuilds each cashing voucher from its ACC_MAIN lines, then checks it against its ACC_MAST row,
 * its document and the table of vouchers due. The calls must come in order. Every addLine comes
 * first, then linkDocuments, which sorts each voucher's credits and gives each document its
 * voucher numbers. addDue must come before addHeader, because a header without lines is matched to
 * a due entry, and addHeader also relies on the linked voucher numbers. matchNote sets a matched
 * mark on each credit it claims, and finish comes last, reporting credits still unmatched and
 * documents still owing.
 */
#include "check/voucher_book.h"

#include "notebatchtoacc/credit_memo.h"
#include "notebatchtoacc/voucher_number.h"

#include <algorithm>

namespace nb::check {

namespace {

std::string text(std::string_view view)
{
    return std::string(view);
}

// A number the voucher builder gives: "V", a date's eight digits, a sequence.
bool isCashingVoucherNumber(const std::string& number)
{
    // substr(0, 9) takes what there is on a shorter number. The number must start with the prefix
    // found and carry a sequence after it.
    const auto prefix = voucher::voucherDatePrefix(std::string_view(number).substr(0, 9));
    return prefix && number.starts_with(*prefix) && voucher::voucherSequence(number, *prefix);
}

// The note a credit memo names, for the report.
std::string creditedNote(const std::string& memo)
{
    const std::string_view key = voucher::creditMemoKey(memo);
    // A memo from which no note key can be read is shown quoted, as it stands.
    return key.empty() ? "'" + memo + "'" : "note " + text(key);
}

void addOnce(std::vector<std::string>& texts, std::string_view text)
{
    // Keeps first-seen order and drops repeats, which checkVoucher relies on when it counts
    // distinct dates.
    if (std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.emplace_back(text);
}

std::string listed(const std::vector<std::string>& texts)
{
    std::string list;
    for (const std::string& text : texts)
        list += (list.empty() ? "" : ", ") + (text.empty() ? std::string("(no date)") : text);
    return list;
}

} // namespace

// Orders credits by the note their memo names, and finds them by a note.
struct VoucherBook::ByNote {
    // The mixed overloads let equal_range search the sorted credits by a bare note key without
    // building a Credit.
    static std::string_view note(const Credit& credit) { return voucher::creditMemoKey(credit.memo); }
    bool operator()(const Credit& a, const Credit& b) const { return note(a) < note(b); }
    bool operator()(const Credit& a, std::string_view b) const { return note(a) < b; }
    bool operator()(std::string_view a, const Credit& b) const { return a < note(b); }
};

void VoucherBook::addLine(const VoucherLineRow& row)
{
    auto at = vouchers_.find(row.voucher);
    // The first line of a voucher creates it and fixes its document, and later lines' document
    // numbers are not compared with it.
    if (at == vouchers_.end()) {
        at = vouchers_.emplace(text(row.voucher), Voucher()).first;
        at->second.document = row.document;
    }
    Voucher& voucher = at->second;
    const std::optional<Cents> debit = storedCents(row.debit);
    const std::optional<Cents> credit = storedCents(row.credit);
    voucher.debits.add(debit);
    voucher.credits.add(credit);
    addOnce(voucher.dates, row.date);
    // An unreadable debit is nothing, and nothing compares unequal to 0, so its account is still
    // recorded. Likewise an unreadable credit adds a credit line with no amount, which can never
    // match a note's amount.
    if (debit != Cents{0})
        addOnce(voucher.debitAccounts, row.account);
    if (credit != Cents{0})
        voucher.creditLines.push_back({text(row.memo), credit});
}

void VoucherBook::linkDocuments()
{
    for (auto& [number, voucher] : vouchers_) {
        // Sorting here is what makes the equal_range in matchNote valid, so linkDocuments must
        // come before any matchNote.
        std::sort(voucher.creditLines.begin(), voucher.creditLines.end(), ByNote());
        // A voucher whose document is not stored stays unlinked, and finish reports it as document
        // gone.
        if (Document* document = documents_.find(voucher.document))
            document->vouchers.push_back(number);
    }
    documents_.forEachDocument([&](const std::string& number, Document& document) {
        // One voucher per document is expected, so only two or more are reported, listed in sorted
        // order.
        if (document.vouchers.size() < 2)
            return;
        std::sort(document.vouchers.begin(), document.vouchers.end());
        std::string names;
        for (const std::string& voucher : document.vouchers)
            names += " " + voucher;
        report_.add(FindingKind::VoucherTwice, number,
                    "document " + number + " has " + std::to_string(document.vouchers.size())
                        + " vouchers, which book its notes more than once:" + names);
    });
}

void VoucherBook::addHeader(const VoucherHeaderRow& row)
{
    const std::string number = text(row.voucher);
    if (!row.hasLines) {
        // What is left of a voucher removed while its document still
        // expects one: told with the document.
        const Document* document = documents_.find(row.document);
        const auto due = due_.find(row.document);
        // A lineless header of a document that is due and has no linked voucher is recorded on its
        // due entry. checkDue then reports it as a removed voucher, and it is not reported here.
        if (document && document->vouchers.empty() && due != due_.end()) {
            due->second.removedVoucher = number;
            return;
        }
        // What deleting a document leaves, as the suite deletes: the voucher's
        // ACC_MAST row of a document no longer stored.
        if (isCashingVoucherNumber(number) && !row.document.empty() && !document)
            report_.inform(FindingKind::VoucherOfDeletedDocument, number,
                           "ACC_MAST row " + number + " of deleted document " + text(row.document)
                               + " is left without lines, as deleting a document leaves it");
        else
            report_.add(FindingKind::VoucherWithoutLines, number,
                        "ACC_MAST row " + number + (row.document.empty() ? "" : " of document " + text(row.document))
                            + " has no ACC_MAIN lines");
        return;
    }
    const auto at = vouchers_.find(number);
    if (at == vouchers_.end())
        return;  // a voucher of another kind of document
    Voucher& voucher = at->second;
    voucher.hasHeader = true;
    // The header's date joins the line dates, so a header dated unlike its lines shows up in
    // checkVoucher as more than one date.
    addOnce(voucher.dates, row.date);
    const std::optional<Cents> debit = storedCents(row.totalDebit);
    const std::optional<Cents> credit = storedCents(row.totalCredit);
    // Nothing on either side never agrees. Lines whose credits cannot be summed are reported even
    // when the header states the same debit as the lines.
    if (!debit || debit != voucher.debits.value() || !credit || credit != voucher.credits.value())
        report_.add(FindingKind::VoucherHeader, number,
                    "voucher " + number + " states debit " + moneyText(debit) + ", credit " + moneyText(credit)
                        + " in ACC_MAST; its lines debit " + moneyText(voucher.debits.value()) + ", credit "
                        + moneyText(voucher.credits.value()));
}

void VoucherBook::matchNote(const std::string& documentNo, const Document& document, std::string_view note,
                            Cents local)
{
    // The key is the note up to its first space, or the whole note when it has none.
    const std::string_view key = note.substr(0, note.find(' '));
    // Each of the document's vouchers is searched, so with two vouchers a missing credit is
    // reported once for each.
    for (const std::string& number : document.vouchers) {
        Voucher& voucher = vouchers_.at(number);
        const auto [first, last] =
            std::equal_range(voucher.creditLines.begin(), voucher.creditLines.end(), key, ByNote());
        // Among credits with the same key, the first unmatched one whose memo is this note's is
        // claimed. A note cashed twice thus needs two credit lines, and any credit left over stays
        // unmatched for checkVoucher.
        const auto credit = std::find_if(first, last, [&](const Credit& c) {
            return !c.matched && voucher::isCreditMemoOf(c.memo, note);
        });
        if (credit == last) {
            // The builder writes no line for a note without an amount.
            if (local != 0)
                report_.add(FindingKind::VoucherCredits, number,
                            "voucher " + number + " does not credit note " + text(note) + " (" + centsText(local)
                                + ") of document " + documentNo);
            continue;
        }
        credit->matched = true;
        // A credit with no readable amount never equals local, so it is reported here with "(no
        // amount)".
        if (credit->amount != local)
            report_.add(FindingKind::VoucherCredits, number,
                        "voucher " + number + " credits note " + text(note) + " with " + moneyText(credit->amount)
                            + "; document " + documentNo + " holds it at " + centsText(local));
    }
}

void VoucherBook::addDue(const VoucherDueRow& row)
{
    // Creates the entry, or for a repeated document replaces its since while keeping any removed
    // voucher already recorded.
    due_[text(row.document)].since = row.since;
}

void VoucherBook::checkDue(const std::string& number, const Due& due)
{
    // An empty since is left out of the message altogether.
    const std::string since = due.since.empty() ? "" : " since " + due.since;
    const Document* document = documents_.find(number);
    // The cases are tried in order: a document that is gone, then a removed voucher, then no
    // voucher at all. A document that has a voucher yet is still listed as due is reported stale,
    // naming its first voucher.
    if (!document)
        report_.add(FindingKind::VoucherOwed, number,
                    "document " + number + " is gone, yet its voucher is still recorded as owed" + since);
    else if (!due.removedVoucher.empty())
        report_.add(FindingKind::VoucherRemoved, number,
                    "document " + number + " still expects its voucher (owed" + since + "), but voucher "
                        + due.removedVoucher + " was removed: its ACC_MAST row is left without lines");
    else if (document->vouchers.empty())
        report_.add(FindingKind::VoucherOwed, number,
                    "document " + number + " owes its voucher" + since + ": it has none");
    else
        report_.add(FindingKind::VoucherStale, number,
                    "voucher " + document->vouchers.front() + " of document " + number
                        + " no longer matches the document" + since + " and must be built again");
}

void VoucherBook::finish()
{
    // vouchers_ is unordered, so findings come out in hash order until CheckReport::sort orders
    // them.
    for (const auto& [number, voucher] : vouchers_)
        checkVoucher(number, voucher);
    for (const auto& [number, due] : due_)
        checkDue(number, due);
}

void VoucherBook::checkVoucher(const std::string& number, const Voucher& voucher)
{
    const std::optional<Cents>& debits = voucher.debits.value();
    const std::optional<Cents>& credits = voucher.credits.value();
    // Debits that cannot be summed are unbalanced even when the credits cannot be summed either.
    if (!debits || debits != credits)
        report_.add(FindingKind::VoucherUnbalanced, number,
                    "voucher " + number + " does not balance: debit " + moneyText(debits) + ", credit "
                        + moneyText(credits));
    if (!voucher.hasHeader)
        report_.add(FindingKind::VoucherHeader, number, "voucher " + number + " has no ACC_MAST row");
    const Document* document = documents_.find(voucher.document);
    if (!document) {
        report_.add(FindingKind::VoucherDocumentGone, number,
                    "voucher " + number + " was built from document " + voucher.document + ", which is gone");
        // With no document, the account, date and credit checks have nothing to compare against.
        return;
    }
    for (const std::string& account : voucher.debitAccounts) {
        // Every distinct debited account must equal the document's ledger account, and an empty
        // one is printed as "(none)".
        if (account != document->ledgerAccount)
            report_.add(FindingKind::VoucherDebitAccount, number,
                        "voucher " + number + " of document " + voucher.document + " debits ledger account "
                            + account + "; the document keeps ledger account "
                            + (document->ledgerAccount.empty() ? "(none)" : document->ledgerAccount));
    }
    // There must be exactly one date among the lines and the header, and it must equal the bill
    // date. Lines dated D with a header dated E give two dates and are reported even if one of
    // them matches.
    if (voucher.dates.size() != 1 || voucher.dates.front() != document->billDate)
        report_.add(FindingKind::VoucherDate, number,
                    "voucher " + number + " is dated " + listed(voucher.dates) + "; its document "
                        + voucher.document + " is dated "
                        + (document->billDate.empty() ? std::string("(no date)") : document->billDate));
    for (const Credit& credit : voucher.creditLines) {
        // Credits that no call to matchNote claimed are reported as cashing notes the document no
        // longer cashes.
        if (!credit.matched)
            report_.add(FindingKind::VoucherCredits, number,
                        "voucher " + number + " credits " + creditedNote(credit.memo) + " with "
                            + moneyText(credit.amount) + ", which document " + voucher.document
                            + " no longer cashes");
    }
}

} // namespace nb::check
