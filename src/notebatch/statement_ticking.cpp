// Ticking the notes the bank's own file says it collected: the file read,
// checked against the document's account, matched to the listed notes and
// shown to the clerk, who confirms what is ticked.
#include "notebatch/note_batch_form.h"

#include "data/money.h"
#include "notebatch/held_notes.h"
#include "notebatch/marking.h"
#include "notebatch/statement_review.h"
#include "platform/silent_abort.h"
#include "statement/own_statements.h"
#include "statement/statement_file.h"
#include "statement/statement_settings.h"
#include "statement/statement_values.h"

#include <algorithm>
#include <filesystem>

namespace nb {

namespace {

// The same lines in two forms, kept in step: element i of each list is list row i.
struct ListedNotes {
    std::vector<statement::ListedNote> forMatching;
    std::vector<ReviewNote> forReview;
};

// A note's currency, empty for the local one: as its line records it;
// else, since the notes' table keeps none, the local one where the face
// amount is the local amount, some foreign one where it is not.
std::string noteCurrency(std::string_view recorded, Cents face, Cents local, const statement::MatchRules& rules)
{
    // A recorded code is trimmed and uppercased, and a local code collapses to empty. For example,
    // " usd " becomes "USD", or becomes empty if USD is among the local currencies.
    std::string code = statement::upperAscii(statement::trimmed(recorded));
    if (code.empty())
        return face == local ? std::string() : std::string(statement::kSomeForeignCurrency);
    const auto& locals = rules.localCurrencies;
    return std::find(locals.begin(), locals.end(), code) != locals.end() ? std::string() : code;
}

// The document's lines as matching and the clerk see them.
ListedNotes listedNotes(const DataSet& lines, const DateSettings& dates, const statement::MatchRules& rules)
{
    // Column positions are looked up by name once, so each row is read by index.
    const auto column = [&lines](const char* name) { return lines.fieldByName(name).index(); };
    const std::size_t id = column("CHK_ID"), customer = column("CUST_NAME"), due = column("EXPDATE"),
                      amount = column("AMOUNT"), local = column("CURRAMT"), mark = column("CHECKED"),
                      memo = column("REMARK"), currency = column("MONEY_ID");
    ListedNotes notes;
    notes.forMatching.reserve(lines.recordCount());
    notes.forReview.reserve(lines.recordCount());
    for (std::size_t row = 0; row < lines.recordCount(); ++row) {
        ReviewNote note;
        note.line = row;
        note.number = lines.textAt(row, id);
        note.customer = lines.textAt(row, customer);
        note.dueDate = lines.textAt(row, due);
        note.faceAmount = toCents(valueToDouble(lines.valueAt(row, amount)));
        note.localAmount = toCents(valueToDouble(lines.valueAt(row, local)));
        note.ticked = countsAsMarked(lines.textAt(row, mark));
        // With no holder found in the memo, the holder is empty, and that empty holder is what
        // marks the note as free.
        note.holder = holderInMemo(lines.textAt(row, memo)).value_or(std::string());
        note.currency = noteCurrency(lines.textAt(row, currency), note.faceAmount, note.localAmount, rules);
        // Matching is told only whether another document holds the note, not which one.
        notes.forMatching.push_back({note.number, note.faceAmount, note.localAmount, parseDate(note.dueDate, dates),
                                     !note.holder.empty(), note.currency});
        notes.forReview.push_back(std::move(note));
    }
    return notes;
}

} // namespace

// The action is available only while the header is being edited or inserted and has an account id.
bool NoteBatchForm::actTickFromStatementEnabled() const
{
    const DataSetState state = CDS_NoteBatchMaster.state();
    return (state == DataSetState::Edit || state == DataSetState::Insert) && !headerText("ACNT_ID").empty();
}

void NoteBatchForm::actTickFromStatementExecute()
{
    // The check is repeated because the action can be run even when it was not offered.
    if (!actTickFromStatementEnabled())
        return;
    const std::string billIni = env_.hostDir + "Bill.ini";
    const std::optional<std::string> path =
        ui().chooseStatementFile(statement::readLastStatementFolder(billIni));
    if (!path)
        return;
    // The folder is remembered as soon as a file is picked, before it is read. So a file refused
    // below still sets the next starting folder.
    statement::rememberStatementFolder(billIni, std::filesystem::path(*path).parent_path().string());

    const statement::StatementSettings settings = statement::readStatementSettings(billIni);
    statement::Statement wholeFile = statement::readStatementFile(*path, settings.csv);
    // The account list is copied before wholeFile is moved, so a refusal can still name its
    // accounts.
    const std::vector<std::string> accounts = wholeFile.accounts;
    std::optional<statement::Statement> own = statement::ownStatements(std::move(wholeFile), headerText("ACNT_NO"));
    // The refusal throws SilentAbort, so the dereference below is reached only when own holds a
    // value.
    if (!own)
        refuseStatementOfAnotherAccount(accounts);
    statement::Statement bankFile = std::move(*own);
    if (bankFile.entries.empty()) {
        showWarning(ui(), "銀行入帳檔 \"" + *path + "\" 沒有入帳資料，未勾選任何票據");
        return;
    }
    ListedNotes notes = listedNotes(CDS_NoteBatchSub, env_.dateSettings, settings.rules);
    const std::vector<statement::EntryMatch> matches =
        statement::matchEntries(bankFile.entries, notes.forMatching, settings.rules);
    // This is read before bankFile is moved into the review.
    const bool namesNoAccount = bankFile.statementAccounts.empty();
    StatementReview FormStatementMatch(std::move(bankFile), matches, std::move(notes.forReview), settings.rules);
    // A file that names no account must be confirmed as this account's. The text shows the account
    // id, and the account number or a not-set marker.
    if (namesNoAccount)
        FormStatementMatch.askAccountConfirmation(headerText("ACNT_ID") + "（帳號 "
                                                  + (headerText("ACNT_NO").empty() ? "未設定" : headerText("ACNT_NO"))
                                                  + "）");
    if (!FormStatementMatch.Execute(ui()))
        return;
    const std::vector<std::size_t> chosen = FormStatementMatch.chosenLines();
    // The chosen lines are ticked only after the clerk confirms. A cancel above leaves every line
    // as it was.
    tickLines(chosen);
    announce("已依銀行入帳檔 " + std::filesystem::path(*path).filename().string() + " 勾選 "
             + std::to_string(chosen.size()) + " 張票據");
}

void NoteBatchForm::refuseStatementOfAnotherAccount(const std::vector<std::string>& accounts)
{
    const std::string ours = headerText("ACNT_NO");
    std::string theirs;
    // The accounts are joined with "、". The wording changes when more than one account is named.
    for (const std::string& account : accounts)
        theirs += (theirs.empty() ? "" : "、") + account;
    showWarning(ui(), "銀行入帳檔的帳號 " + theirs + (accounts.size() > 1 ? " 都" : " ") + "不是兌現帳戶 "
                          + headerText("ACNT_ID") + " 的帳號 " + (ours.empty() ? std::string("（未設定）") : ours)
                          + "，未勾選任何票據");
    // The throw ends the whole action after the warning.
    throw SilentAbort();
}

} // namespace nb
