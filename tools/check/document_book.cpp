/*
 * Builds the documents from bank accounts and headers, then counts the streamed lines against them
 * and reports what disagrees. addHeader fills an empty ledger account from the bank accounts, so
 * addBankAccount must run first. addLine tallies each line into its document, or into a count of
 * headerless lines under its number, and checks each cashed line against its note. finish compares
 * each document's stated count and totals with the tallies, and reports documents without lines
 * and the headerless numbers. Amounts are compared as cents from storedCents.
 */
#include "check/document_book.h"

#include "notebatch/marking.h"

#include <algorithm>

namespace nb::check {

namespace {

std::string text(std::string_view view)
{
    return std::string(view);
}

std::string quantity(std::optional<double> count)
{
    return count ? formatFloat(*count) : std::string("(none)");
}

// Whether `a` comes after `b` as the engine orders texts: the shorter as
// if padded with blanks.
bool laterThan(std::string_view a, std::string_view b)
{
    // "AB" and "AB " are equal here and give false; "AB" against "AA" gives true at the second
    // character.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Compared as unsigned so bytes above 127 order after plain ASCII.
        const unsigned char x = i < a.size() ? a[i] : ' ';
        const unsigned char y = i < b.size() ? b[i] : ' ';
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace

void DocumentBook::addBankAccount(const BankAccountRow& row)
{
    // emplace keeps the first ledger account should an id repeat.
    bankLedgerAccounts_.emplace(text(row.id), text(row.ledgerAccount));
}

void DocumentBook::addHeader(const HeaderRow& row)
{
    Document document;
    document.billDate = row.billDate;
    document.accountId = row.accountId;
    document.ledgerAccount = row.ledgerAccount;
    // Only an empty MAIN_ACCNO is filled, and only when the header's bank account was read.
    if (document.ledgerAccount.empty()) {
        const auto bank = bankLedgerAccounts_.find(row.accountId);
        if (bank != bankLedgerAccounts_.end())
            document.ledgerAccount = bank->second;
    }
    document.totalCount = row.totalCount;
    document.totalAmount = row.totalAmount;
    document.totalLocal = row.totalLocal;
    // A repeated document number keeps its first header; later ones are dropped.
    documents_.emplace(text(row.number), std::move(document));
}

DocumentBook::CountedLine DocumentBook::addLine(const LineRow& row)
{
    const auto at = documents_.find(row.document);
    // A line whose number has no header is only counted, for finish to report; its note is not
    // checked.
    if (at == documents_.end()) {
        // Looked up by view first so the number is copied only the first time it is seen.
        auto orphan = linesWithoutHeader_.find(row.document);
        if (orphan == linesWithoutHeader_.end())
            orphan = linesWithoutHeader_.emplace(text(row.document), 0).first;
        ++orphan->second;
        return {};
    }
    Document& document = at->second;
    // lines counts every line, for the no-lines finding; marked counts only cashed lines, against
    // the stated count.
    ++document.lines;
    // Only the lines a document cashes count, as in its totals and its save.
    if (!countsAsMarked(row.mark))
        return {&document, &at->first, false, std::nullopt};
    ++document.marked;
    // The local amount is returned as well, for the caller to match against the document's
    // vouchers.
    const std::optional<Cents> local = storedCents(row.localAmount);
    document.amount.add(storedCents(row.amount));
    document.local.add(local);
    checkAgainstNote(at->first, document, row);
    return {&document, &at->first, true, local};
}

void DocumentBook::checkAgainstNote(const std::string& number, const Document& document, const LineRow& line)
{
    // The texts are made only for a finding: most lines have none.
    const auto on = [&] { return "note " + text(line.note) + " on document " + number; };
    // The left join found no CHKRCV row, so there is nothing further to compare.
    if (!line.listed) {
        report_.add(FindingKind::LineNoteMissing, number,
                    "document " + number + " cashes note " + text(line.note) + ", which CHKRCV does not hold");
        return;
    }
    const NoteRow& row = *line.listed;
    if (row.account != document.accountId)
        report_.add(FindingKind::LineNoteOfAnotherAccount, number,
                    on() + " was deposited to bank account " + text(row.account) + ", the document's is "
                        + document.accountId);
    if (!row.inCollection)
        report_.add(FindingKind::LineNoteOfWrongType, number,
                    on() + " is of type '" + text(row.type) + "', not a note in collection ('1')");
    // As the save asks: due on or before the document's date.
    if (!row.advanceDate || laterThan(*row.advanceDate, document.billDate))
        report_.add(FindingKind::LineNoteDueAfterDocument, number,
                    on() + " is due " + (row.advanceDate ? text(*row.advanceDate) : "on no date")
                        + ", after the document's date " + document.billDate);
    // As the save compares them: the same amount, or the same to the cent.
    const auto disagree = [](std::optional<double> stored, std::optional<double> listed) {
        // Raw equality passes first, treating both missing as zero; otherwise both are taken to
        // cents, and a stored amount with no cents value disagrees.
        if (stored.value_or(0) == listed.value_or(0))
            return false;
        const std::optional<Cents> a = storedCents(stored);
        return !a || a != storedCents(listed);
    };
    if (disagree(line.amount, row.amount) || disagree(line.localAmount, row.localAmount))
        report_.add(FindingKind::LineAmounts, number,
                    on() + " holds amount " + moneyText(storedCents(line.amount)) + ", local "
                        + moneyText(storedCents(line.localAmount)) + "; CHKRCV has "
                        + moneyText(storedCents(row.amount)) + ", local " + moneyText(storedCents(row.localAmount)));
}

void DocumentBook::finish()
{
    for (const auto& [number, document] : documents_) {
        if (document.lines == 0) {
            report_.add(FindingKind::HeaderWithoutLines, number, "document " + number + " has no lines");
            continue;
        }
        // A missing stated count never agrees; a stated 3.0 agrees with three cashed lines.
        const bool countAgrees = document.totalCount && *document.totalCount == static_cast<double>(document.marked);
        const std::optional<Cents> amount = storedCents(document.totalAmount);
        const std::optional<Cents> local = storedCents(document.totalLocal);
        // Both stated totals must be present, and each must equal the cents summed from the cashed
        // lines.
        const bool amountsAgree = amount && amount == document.amount.value() && local
                                  && local == document.local.value();
        if (countAgrees && amountsAgree)
            continue;
        report_.add(FindingKind::HeaderTotals, number,
                    "document " + number + " states " + quantity(document.totalCount) + " notes, amount "
                        + moneyText(amount) + ", local " + moneyText(local) + "; its lines cash "
                        + std::to_string(document.marked) + ", amount " + moneyText(document.amount.value())
                        + ", local " + moneyText(document.local.value()));
    }
    // Three lines under a headerless number read "3 lines carry document number X, which has no
    // header".
    for (const auto& [number, count] : linesWithoutHeader_)
        report_.add(FindingKind::LinesWithoutHeader, number,
                    std::to_string(count) + (count == 1 ? " line carries" : " lines carry") + " document number "
                        + number + ", which has no header");
}

// Returns a pointer into documents_, or null when no header carries the number.
Document* DocumentBook::find(std::string_view number)
{
    const auto at = documents_.find(number);
    return at == documents_.end() ? nullptr : &at->second;
}

void DocumentBook::forEachNumber(const std::function<void(const std::string&)>& each) const
{
    // Headerless numbers are included, so the counter check treats them as numbers already taken.
    for (const auto& entry : documents_)
        each(entry.first);
    for (const auto& entry : linesWithoutHeader_)
        each(entry.first);
}

void DocumentBook::forEachDocument(const std::function<void(const std::string&, Document&)>& each)
{
    for (auto& [number, document] : documents_)
        each(number, document);
}

} // namespace nb::check
