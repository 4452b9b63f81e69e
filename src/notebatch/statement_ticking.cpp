// Ticking the notes the bank's own file says it collected: the file read,
// checked against the document's account, matched to the listed notes and
// shown to the clerk, who confirms what is ticked.
#include "notebatch/note_batch_form.h"

#include "data/money.h"
#include "notebatch/held_notes.h"
#include "notebatch/marking.h"
#include "notebatch/statement_review.h"
#include "platform/silent_abort.h"
#include "statement/statement_file.h"
#include "statement/statement_settings.h"
#include "statement/statement_values.h"

#include <filesystem>

namespace nb {

namespace {

struct ListedNotes {
    std::vector<statement::ListedNote> forMatching;
    std::vector<ReviewNote> forReview;
};

// The document's lines as matching and the clerk see them.
ListedNotes listedNotes(const DataSet& lines, const DateSettings& dates)
{
    const auto column = [&lines](const char* name) { return lines.fieldByName(name).index(); };
    const std::size_t id = column("CHK_ID"), customer = column("CUST_NAME"), due = column("EXPDATE"),
                      amount = column("AMOUNT"), local = column("CURRAMT"), mark = column("CHECKED"),
                      memo = column("REMARK");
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
        note.holder = holderInMemo(lines.textAt(row, memo)).value_or(std::string());
        notes.forMatching.push_back({note.number, note.faceAmount, note.localAmount, parseDate(note.dueDate, dates),
                                     !note.holder.empty()});
        notes.forReview.push_back(std::move(note));
    }
    return notes;
}

} // namespace

bool NoteBatchForm::actTickFromStatementEnabled() const
{
    const DataSetState state = CDS_NoteBatchMaster.state();
    return (state == DataSetState::Edit || state == DataSetState::Insert) && !headerText("ACNT_ID").empty();
}

void NoteBatchForm::actTickFromStatementExecute()
{
    if (!actTickFromStatementEnabled())
        return;
    const std::string billIni = env_.hostDir + "Bill.ini";
    const std::optional<std::string> path =
        ui().chooseStatementFile(statement::readLastStatementFolder(billIni));
    if (!path)
        return;
    statement::rememberStatementFolder(billIni, std::filesystem::path(*path).parent_path().string());

    const statement::StatementSettings settings = statement::readStatementSettings(billIni);
    statement::Statement bankFile = statement::readStatementFile(*path, settings.csv);
    refuseStatementOfAnotherAccount(bankFile.accounts);
    if (bankFile.entries.empty()) {
        showWarning(ui(), "銀行入帳檔 \"" + *path + "\" 沒有入帳資料，未勾選任何票據");
        return;
    }
    ListedNotes notes = listedNotes(CDS_NoteBatchSub, env_.dateSettings);
    const std::vector<statement::EntryMatch> matches =
        statement::matchEntries(bankFile.entries, notes.forMatching, settings.rules);
    StatementReview FormStatementMatch(std::move(bankFile), matches, std::move(notes.forReview), settings.rules);
    if (!FormStatementMatch.Execute(ui()))
        return;
    const std::vector<std::size_t> chosen = FormStatementMatch.chosenLines();
    tickLines(chosen);
    announce("已依銀行入帳檔 " + std::filesystem::path(*path).filename().string() + " 勾選 "
             + std::to_string(chosen.size()) + " 張票據");
}

void NoteBatchForm::refuseStatementOfAnotherAccount(const std::vector<std::string>& accounts)
{
    const std::string ours = headerText("ACNT_NO");
    for (const std::string& theirs : accounts) {
        if (statement::sameAccount(theirs, ours))
            continue;
        showWarning(ui(), "銀行入帳檔的帳號 " + theirs + " 不是兌現帳戶 " + headerText("ACNT_ID") + " 的帳號 "
                              + (ours.empty() ? std::string("（未設定）") : ours) + "，未勾選任何票據");
        throw SilentAbort();
    }
}

} // namespace nb
