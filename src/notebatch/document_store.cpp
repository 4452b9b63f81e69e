#include "notebatch/document_store.h"

#include "data/dataset/dataset.h"
#include "data/firebird/conflict_retry.h"
#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/script.h"
#include "data/money.h"
#include "data/notebatch_fields.h"
#include "notebatch/due_notes.h"
#include "notebatch/held_notes.h"
#include "notebatch/marking.h"
#include "platform/programming_error.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace nb {

namespace {

// A lock waits for the save that holds it; asking again in the same
// transaction then takes the lock and sees what the other save stored.
constexpr fb::ConflictRetry kLockRetry{};

void runFor(fb::Query& query, const std::string& documentNo)
{
    query.setParam("MASTERBILLID", documentNo);
    query.execSql();
}

constexpr const char* kInsertHeader =
    "INSERT INTO NOTEBATCH_MASTER (MASTERBILLID,BILL_DATE,CHK_TYPE,ACNT_ID,\n"
    "ACNT_NO,BANK_NAME,EMPLOYEE_ID,AGREE,TOTAL_COUNT,TOTAL_AMOUNT,\n"
    "TOTAL_CURRAMT,NOTE,CHG_DATE,CHG_USER,DEP_NO,MAIN_ACCNO) VALUES \n"
    "(:MASTERBILLID,:BILL_DATE,:CHK_TYPE,:ACNT_ID,\n"
    ":ACNT_NO,:BANK_NAME,:EMPLOYEE_ID,:AGREE,:TOTAL_COUNT,:TOTAL_AMOUNT,\n"
    ":TOTAL_CURRAMT,:NOTE,:CHG_DATE,:CHG_USER,:DEP_NO,:MAIN_ACCNO)";

// An edited document keeps its header row: the engine lets a clerk who
// may edit but not delete change it in place.
constexpr const char* kUpdateHeader =
    "UPDATE NOTEBATCH_MASTER SET BILL_DATE = :BILL_DATE, CHK_TYPE = :CHK_TYPE,\n"
    "ACNT_ID = :ACNT_ID, ACNT_NO = :ACNT_NO, BANK_NAME = :BANK_NAME, EMPLOYEE_ID = :EMPLOYEE_ID,\n"
    "AGREE = :AGREE, TOTAL_COUNT = :TOTAL_COUNT, TOTAL_AMOUNT = :TOTAL_AMOUNT,\n"
    "TOTAL_CURRAMT = :TOTAL_CURRAMT, NOTE = :NOTE, CHG_DATE = :CHG_DATE, CHG_USER = :CHG_USER,\n"
    "DEP_NO = :DEP_NO, MAIN_ACCNO = :MAIN_ACCNO WHERE MASTERBILLID = :MASTERBILLID";

// A line's columns as the save writes them, beside the document's number
// and the change stamps; an edit compares them with the stored line.
constexpr const char* kLineColumns[] = {"CHK_ID",  "CUST_ID", "CUST_NAME", "MONEY_ID", "KEYINTIME",
                                        "CHECKED", "REMARK",  "EXPDATE",   "ADVDATE",  "AMOUNT",
                                        "RATE",    "CURRAMT", "BILL_DATE"};

constexpr const char* kUpdateLine =
    "UPDATE NOTEBATCH_SUB SET CUST_ID = :CUST_ID, CUST_NAME = :CUST_NAME, EXPDATE = :EXPDATE,\n"
    "ADVDATE = :ADVDATE, AMOUNT = :AMOUNT, MONEY_ID = :MONEY_ID, RATE = :RATE, CURRAMT = :CURRAMT,\n"
    "REMARK = :REMARK, KEYINTIME = :KEYINTIME, CHECKED = :CHECKED, BILL_DATE = :BILL_DATE,\n"
    "CHG_DATE = :CHG_DATE, CHG_USER = :CHG_USER WHERE MASTERBILLID = :MASTERBILLID AND CHK_ID = :CHK_ID";

constexpr const char* kInsertLine =
    "INSERT INTO NOTEBATCH_SUB (MASTERBILLID,CHK_ID,CUST_ID,\n"
    "CUST_NAME,EXPDATE,ADVDATE,AMOUNT,MONEY_ID,RATE,CURRAMT,\n"
    "REMARK,KEYINTIME,CHECKED,BILL_DATE,CHG_DATE,CHG_USER) VALUES \n"
    "(:MASTERBILLID,:CHK_ID,:CUST_ID,\n"
    ":CUST_NAME,:EXPDATE,:ADVDATE,:AMOUNT,:MONEY_ID,:RATE,:CURRAMT,\n"
    ":REMARK,:KEYINTIME,:CHECKED,:BILL_DATE,:CHG_DATE,:CHG_USER)";

// A value that cannot be stored as it stands fails the save: storing
// anything else in its place would put figures in the books that the
// document does not hold.
[[noreturn]] void refuseToStore(const Field& field, const ConversionError& why)
{
    throw ConversionError(field.name() + ": " + why.what());
}

// As the stored amounts are written: to 15 significant digits.
double storedAmount(const Field& field)
{
    if (field.isNull())
        return 0;
    const double value = field.asFloat();
    // No amount is infinite or not a number, though both read back as themselves.
    if (!std::isfinite(value))
        refuseToStore(field, ConversionError("'" + formatFloat(value) + "' is not an amount"));
    // A whole number of cents reads back as itself; most amounts are.
    if (std::fabs(value) < 1e13 && fromCents(toCents(value)) == value)
        return value;
    try {
        return parseFloat(formatFloat(value));
    } catch (const ConversionError& e) {
        refuseToStore(field, e);
    }
}

std::int64_t storedCount(const Field& field)
{
    try {
        return parseInteger(formatFloat(field.asFloat()));
    } catch (const ConversionError& e) {
        refuseToStore(field, e);
    }
}

} // namespace

std::string normalisedDate(const std::string& text, const DateSettings& settings)
{
    std::string_view date = text;
    if (auto parsed = parseDate(date, settings))
        return formatDate(*parsed, "YYYY/MM/DD", settings);
    // A date and time: the date part decides.
    const auto blank = date.find_first_not_of(' ');
    const auto end = blank == std::string_view::npos ? blank : date.find(' ', blank);
    if (end != std::string_view::npos)
        if (auto parsed = parseDate(date.substr(0, end), settings))
            return formatDate(*parsed, "YYYY/MM/DD", settings);
    throw DateError("'" + text + "' is not a valid date");
}

DocumentStore::DocumentStore(fb::Connection& writeConnection, const DateSettings& settings, const Clock& clock)
    : connection_(writeConnection)
    , deleteHeader_(writeConnection, "SQLQuery2", "delete From NOTEBATCH_MASTER where MASTERBILLID = :MASTERBILLID")
    , deleteLines_(writeConnection, "SQLQuery3", "delete From NOTEBATCH_SUB where MASTERBILLID = :MASTERBILLID")
    , insertHeader_(writeConnection, "SQL_Master", kInsertHeader)
    , updateHeader_(writeConnection, "SQL_MasterUpdate", kUpdateHeader)
    , insertLine_(writeConnection, "SQL_Sub", kInsertLine)
    , updateLine_(writeConnection, "SQL_SubUpdate", kUpdateLine)
    , deleteLine_(writeConnection, "SQL_SubDelete",
                  "delete from NOTEBATCH_SUB where MASTERBILLID = :MASTERBILLID and CHK_ID = :CHK_ID")
    , readLines_(writeConnection, "SQL_StoredLines",
                 "select CHK_ID, CUST_ID, CUST_NAME, MONEY_ID, KEYINTIME, CHECKED, REMARK, EXPDATE, ADVDATE,"
                 " AMOUNT, RATE, CURRAMT, BILL_DATE from NOTEBATCH_SUB where MASTERBILLID = :MASTERBILLID")
    , deleteVoucherRows_(writeConnection, "SQL_DeleteVoucherRows",
                         "delete FROM ACC_MAIN WHERE SOURCE_ID = :MASTERBILLID and SOURCE_FLAG = 'T'")
    , readNote_(writeConnection, "SQL_Note", "select TRNACNT_ID, ADVDATE, CHK_TYPE from CHKRCV where ID = :ID")
    , findHolder_(writeConnection, "SQL_NoteHolder",
                  "select min(MASTERBILLID) from NOTEBATCH_SUB where CHK_ID = :CHK_ID and MASTERBILLID <> :MASTERBILLID")
    , notesReader_(writeConnection)
    , settings_(settings)
    , clock_(clock)
    , voucherDue_(writeConnection, settings)
    , voucherRemoval_(writeConnection)
{
}

void requireTickedNote(const DataSet& lines, const std::string& documentNo)
{
    if (lines.active()) {
        const std::size_t checked = lines.fieldByName("CHECKED").index();
        for (std::size_t row = 0; row < lines.recordCount(); ++row)
            if (countsAsMarked(lines.textAt(row, checked)))
                return;
    }
    if (documentNo.empty())
        throw DocumentRefused("沒有勾選任何票據，請至少勾選一張票據");
    throw DocumentRefused("兌現單 " + documentNo + " 沒有勾選任何票據：請至少勾選一張票據，或刪除這張兌現單");
}

void DocumentStore::requireNoOpenTransaction() const
{
    if (connection_.inTransaction())
        throw ProgrammingError("SQLConnection2: a transaction is already active; nothing was written");
}

// A line the save is to write, as the check against the notes reads it.
struct DocumentStore::MarkedLine {
    std::string note;
    double amount = 0;
    double localAmount = 0;
};

// Read in place, so that the cursor and the grid stay where they are.
std::vector<DocumentStore::MarkedLine> DocumentStore::markedLines(const DataSet& lines)
{
    std::vector<MarkedLine> marked;
    if (!lines.active())
        return marked;
    const std::size_t checked = lines.fieldByName("CHECKED").index();
    const std::size_t note = lines.fieldByName("CHK_ID").index();
    const std::size_t amount = lines.fieldByName("AMOUNT").index();
    const std::size_t local = lines.fieldByName("CURRAMT").index();
    for (std::size_t row = 0; row < lines.recordCount(); ++row)
        if (countsAsMarked(lines.textAt(row, checked)))
            marked.push_back({lines.textAt(row, note), valueToDouble(lines.valueAt(row, amount)),
                              valueToDouble(lines.valueAt(row, local))});
    return marked;
}

void DocumentStore::save(DataSet& header, DataSet& lines, const std::string& userId, const LoadedDocument* loaded,
                         bool voucherLinkOn)
{
    requireNoOpenTransaction();
    const std::string documentNo = header.fieldByName("MASTERBILLID").asString();
    if (loaded && loaded->documentNo != documentNo)
        throw ProgrammingError("DocumentStore: the document read is not the one saved; nothing was written");
    requireTickedNote(lines, loaded ? documentNo : std::string());
    const std::vector<MarkedLine> marked = markedLines(lines);
    fb::TransactionGuard transaction(connection_);
    if (loaded)
        requireUnchanged(*loaded, "此次修改未儲存");
    checkMarkedNotes(header, marked);
    // Whether the voucher must be built again: asked before the rewrite,
    // as it compares the document with what is stored.
    if (voucherLinkOn)
        voucherDue_.record(header, lines, loaded == nullptr);
    else
        voucherRemoval_.removeAll(documentNo);
    writeDocument(header, lines, userId, loaded == nullptr);
    commit(transaction, documentNo, "儲存");
}

// A commit whose connection dropped may have reached the server or not.
void DocumentStore::commit(fb::TransactionGuard& transaction, const std::string& documentNo, const std::string& what)
{
    try {
        transaction.commit();
    } catch (const fb::DatabaseError& e) {
        if (e.kind() != fb::DatabaseErrorKind::ConnectionLost)
            throw;
        const std::string document = documentNo.empty() ? std::string("兌現單") : "兌現單 " + documentNo;
        throw OutcomeUnknown("與資料庫的連線在" + what + "時中斷：" + document + " 可能已經" + what
                             + "，也可能沒有。重新連線後，畫面會顯示資料庫中的內容，請檢查後再繼續。");
    }
}

// The stored header, locked until the commit, and the stored lines must be
// those the window read; the lock makes a save or deletion of the same
// document at another workstation wait, and then see what this one did.
void DocumentStore::requireUnchanged(const LoadedDocument& loaded, const std::string& undone)
{
    prepareLocks();
    DataSet storedHeader("NOTEBATCH_MASTER", headerFields());
    storedHeader.setProvider(&notesReader_);
    storedHeader.setCommandText(lockDocument_ ? "select * from NOTEBATCH_MASTER where MASTERBILLID = :MASTERBILLID"
                                              : "select * from NOTEBATCH_MASTER where MASTERBILLID = :MASTERBILLID with lock");
    storedHeader.setParam("MASTERBILLID", loaded.documentNo);
    const auto lockHeader = [&] {
        fb::retryingConflicts(kLockRetry, [&] {
            if (lockDocument_) {
                lockDocument_->setParam("MASTERBILLID", loaded.documentNo);
                lockDocument_->open();
                lockDocument_->close();
            }
            storedHeader.close();
            storedHeader.open();
            return true;
        });
    };
    lockHeader();
    // A save at another workstation replaces the header row: a read that
    // waited for that save finds the old row gone, and only a new read sees
    // the row stored in its place.
    if (storedHeader.isEmpty())
        lockHeader();
    const std::string document = "兌現單 " + loaded.documentNo;
    if (storedHeader.isEmpty())
        throw DocumentOutOfDate(document + " 已被其他工作站刪除，" + undone);

    DataSet storedLines("NOTEBATCH_SUB", lineFields());
    storedLines.setProvider(&notesReader_);
    storedLines.setCommandText("select * from NOTEBATCH_SUB where MASTERBILLID = :MASTERBILLID");
    storedLines.setParam("MASTERBILLID", loaded.documentNo);
    storedLines.open();
    if (storedValues(storedHeader) != loaded.header || digestRows(storedLines) != loaded.lines)
        throw DocumentOutOfDate(document + " 已被其他工作站修改，" + undone);
}

// Checked before anything is written, with the account's other saves
// waiting: none of them can take one of these notes until the commit.
void DocumentStore::checkMarkedNotes(const DataSet& header, const std::vector<MarkedLine>& marked)
{
    const std::string documentNo = header.fieldByName("MASTERBILLID").asString();
    const std::string accountId = header.fieldByName("ACNT_ID").asString();
    const bool accountLocked = lockAccount(accountId);
    if (marked.empty())
        return;
    // An account the bank list no longer holds has no row to lock: its
    // notes are locked instead.
    if (!accountLocked)
        lockNotes(marked);
    const std::string billDate = normalisedDate(header.fieldByName("BILL_DATE").asString(), settings_);
    // Where the engine keeps each note on one document, the insert of a
    // line refuses a note another document holds; elsewhere the check
    // asks before anything is written.
    std::optional<HolderMap> holders;
    if (!notesUniqueInLines(notesReader_))
        holders = notesHeldElsewhere(notesReader_, accountId, billDate, documentNo);
    checkAgainstNotes(marked, accountId, billDate, holders ? &*holders : nullptr);
}

void DocumentStore::writeDocument(const DataSet& header, DataSet& lines, const std::string& userId, bool isNew)
{
    const std::string documentNo = header.fieldByName("MASTERBILLID").asString();
    // For a new document the insert fails on the key when the number is taken.
    writeHeader(isNew ? insertHeader_ : updateHeader_, header, documentNo);
    // An edited document's lines are written where they changed only, so
    // that the change log shows the change itself.
    std::optional<StoredLines> stored;
    if (!isNew)
        stored = readStoredLines(documentNo);
    if (!isNew && !stored)
        runFor(deleteLines_, documentNo);
    writeMarkedLines(lines, header, userId, stored ? &*stored : nullptr);
}

// A lock taken with "with lock" needs the update grant, which clerks lack on
// bank accounts and notes, and a clerk who may only delete lacks on the
// header; where the database has them, procedures that hold it take the
// locks.
void DocumentStore::prepareLocks()
{
    if (lockAccount_)
        return;
    const bool procedures = fb::hasProcedure(connection_, "NOTEBATCH_LOCK_ACCOUNT");
    lockAccount_.emplace(connection_, "SQL_LockAccount",
                         procedures ? "select LOCKED_ID from NOTEBATCH_LOCK_ACCOUNT(:ACNT_ID)"
                                    : "select ACNT_ID from BANK_ACCOUNT where ACNT_ID = :ACNT_ID with lock");
    lockNote_.emplace(connection_, "SQL_LockNote",
                      procedures ? "select LOCKED_ID from NOTEBATCH_LOCK_NOTE(:ID)"
                                 : "select ID from CHKRCV where ID = :ID with lock");
    if (fb::hasProcedure(connection_, "NOTEBATCH_LOCK_DOCUMENT"))
        lockDocument_.emplace(connection_, "SQL_LockDocument",
                              "select LOCKED_ID from NOTEBATCH_LOCK_DOCUMENT(:MASTERBILLID)");
}

bool DocumentStore::lockAccount(const std::string& accountId)
{
    prepareLocks();
    return fb::retryingConflicts(kLockRetry, [&] {
        lockAccount_->setParam("ACNT_ID", accountId);
        lockAccount_->open();
        const bool found = !lockAccount_->eof();
        lockAccount_->close();
        return found;
    });
}

void DocumentStore::lockNotes(const std::vector<MarkedLine>& marked)
{
    // In one order everywhere, so that two saves never wait for each other
    // both ways.
    std::vector<std::string> notes;
    for (const MarkedLine& line : marked)
        notes.push_back(line.note);
    std::sort(notes.begin(), notes.end());
    for (const std::string& note : notes) {
        fb::retryingConflicts(kLockRetry, [&] {
            lockNote_->setParam("ID", note);
            lockNote_->open();
            lockNote_->close();
            return true;
        });
    }
}

void DocumentStore::checkAgainstNotes(const std::vector<MarkedLine>& marked, const std::string& accountId,
                                      const std::string& billDate, const HolderMap* holders)
{
    std::unordered_map<std::string, const MarkedLine*> unseen;
    for (const MarkedLine& line : marked)
        unseen.emplace(line.note, &line);
    forEachDueNote(notesReader_, accountId, billDate, [&](const DueNote& note) {
        const auto at = unseen.find(std::string(note.id));
        if (at == unseen.end())
            return;
        const MarkedLine& line = *at->second;
        if (holders)
            if (const auto held = holders->find(line.note); held != holders->end())
                throw DocumentRefused(heldNoteMessage(line.note, held->second));
        // The amounts as listed, to the cent.
        const auto sameMoney = [](double a, double b) { return a == b || toCents(a) == toCents(b); };
        if (!sameMoney(note.amount.value_or(0), line.amount)
            || !sameMoney(note.localAmount.value_or(0), line.localAmount))
            throw DocumentRefused("票據 " + line.note + " 的金額與應收票據資料不符");
        unseen.erase(at);
    });
    if (unseen.empty())
        return;
    std::string first = unseen.begin()->first;
    for (const auto& [note, line] : unseen)
        first = std::min(first, note);
    throw DocumentRefused(whyNotDue(first, accountId, billDate));
}

std::string DocumentStore::whyNotDue(const std::string& noteId, const std::string& accountId,
                                     const std::string& billDate)
{
    fb::Query& q = readNote_;
    q.setParam("ID", noteId);
    q.open();
    const std::string note = "票據 " + noteId;
    std::string why;
    if (q.eof())
        why = note + " 已不存在";
    else if (q.field(0).asString() != accountId)
        why = note + " 不是託收於銀行帳戶 " + accountId + " 的票據";
    else if (q.field(1).isNull() || q.field(1).asString() > billDate)
        why = note + " 的預兌日期 " + q.field(1).asString() + " 晚於兌現日期 " + billDate;
    else
        why = note + " 不是託收中的票據";
    q.close();
    return why;
}

void DocumentStore::writeHeader(fb::Query& q, const DataSet& header, const std::string& documentNo)
{
    auto text = [&](const char* name) { return header.fieldByName(name).asString(); };
    q.setParam("MASTERBILLID", documentNo);
    q.setParam("BILL_DATE", normalisedDate(text("BILL_DATE"), settings_));
    for (const char* name : {"CHK_TYPE", "ACNT_ID", "ACNT_NO", "BANK_NAME", "EMPLOYEE_ID", "AGREE", "NOTE",
                             "CHG_DATE", "CHG_USER", "DEP_NO", "MAIN_ACCNO"})
        q.setParam(name, text(name));
    q.setParam("TOTAL_COUNT", storedCount(header.fieldByName("TOTAL_COUNT")));
    q.setParam("TOTAL_AMOUNT", storedAmount(header.fieldByName("TOTAL_AMOUNT")));
    q.setParam("TOTAL_CURRAMT", storedAmount(header.fieldByName("TOTAL_CURRAMT")));
    q.execSql();
}

std::optional<DocumentStore::StoredLines> DocumentStore::readStoredLines(const std::string& documentNo)
{
    StoredLines stored;
    readLines_.setParam("MASTERBILLID", documentNo);
    for (readLines_.open(); !readLines_.eof(); readLines_.next()) {
        std::vector<Value> values;
        for (std::size_t column = 0; column < std::size(kLineColumns); ++column)
            values.push_back(readLines_.field(column).value());
        const std::string note = readLines_.field(0).asString();
        // A line without a note, or a note twice, cannot be told apart
        // from its like: such a document is written whole.
        if (note.empty() || !stored.emplace(note, std::move(values)).second) {
            readLines_.close();
            return std::nullopt;
        }
    }
    readLines_.close();
    return stored;
}

void DocumentStore::writeMarkedLines(DataSet& lines, const DataSet& header, const std::string& userId,
                                     StoredLines* stored)
{
    const std::string documentNo = header.fieldByName("MASTERBILLID").asString();
    if (lines.active() && !lines.isEmpty())
        writeLinesOfWindow(lines, header, userId, stored);
    // What is left of the stored lines the window no longer holds.
    if (stored)
        for (const auto& [note, values] : *stored) {
            deleteLine_.setParam("MASTERBILLID", documentNo);
            deleteLine_.setParam("CHK_ID", note);
            deleteLine_.execSql();
        }
}

void DocumentStore::writeLinesOfWindow(DataSet& lines, const DataSet& header, const std::string& userId,
                                       StoredLines* stored)
{
    const std::string documentNo = header.fieldByName("MASTERBILLID").asString();
    const std::string billDate = normalisedDate(header.fieldByName("BILL_DATE").asString(), settings_);
    const std::string today = formatDate(clock_.today(), "YYYY/MM/DD", settings_);

    // The same for every line; the line's own values are bound per line.
    for (fb::Query* q : {&insertLine_, &updateLine_}) {
        q->setParam("MASTERBILLID", documentNo);
        q->setParam("CHG_DATE", today);
        q->setParam("CHG_USER", userId);
    }

    std::vector<const Field*> texts;
    for (const char* name : {"CHK_ID", "CUST_ID", "CUST_NAME", "MONEY_ID", "KEYINTIME", "CHECKED"})
        texts.push_back(&lines.fieldByName(name));
    const Field& memo = lines.fieldByName("REMARK");
    std::vector<const Field*> amounts;
    for (const char* name : {"AMOUNT", "RATE", "CURRAMT"})
        amounts.push_back(&lines.fieldByName(name));
    const Field& checked = lines.fieldByName("CHECKED");
    const Field& dueDate = lines.fieldByName("EXPDATE");
    const Field& cashDate = lines.fieldByName("ADVDATE");

    // Lines share few dates: each is converted once.
    std::unordered_map<std::string, std::string> dates;
    const auto storedDate = [&](const std::string& text) -> const std::string& {
        auto at = dates.find(text);
        if (at == dates.end())
            at = dates.emplace(text, normalisedDate(text, settings_)).first;
        return at->second;
    };

    lines.first();
    ControlsDisabledScope quiet(lines);
    std::vector<Value> values;
    for (; !lines.eof(); lines.next()) {
        if (!countsAsMarked(checked.asString()))
            continue;
        // In the order of kLineColumns.
        values.clear();
        for (const Field* field : texts)
            values.emplace_back(field->asString());
        // The list's note of another document holding the note is no memo.
        const std::string memoText = memo.asString();
        values.emplace_back(holderInMemo(memoText) ? std::string() : memoText);
        values.emplace_back(storedDate(dueDate.asString()));
        values.emplace_back(storedDate(cashDate.asString()));
        for (const Field* field : amounts)
            values.emplace_back(storedAmount(*field));
        values.emplace_back(billDate);

        // A line stored as it stands is left alone; a changed one is
        // changed in place.
        fb::Query* q = &insertLine_;
        if (stored) {
            if (const auto at = stored->find(std::get<std::string>(values[0])); at != stored->end()) {
                const bool same = at->second == values;
                stored->erase(at);
                if (same)
                    continue;
                q = &updateLine_;
            }
        }
        for (std::size_t column = 0; column < values.size(); ++column)
            q->setParam(kLineColumns[column], values[column]);
        try {
            q->execSql();
        } catch (const fb::DatabaseError& e) {
            if (!e.isUniqueViolation())
                throw;
            const std::string note = lines.fieldByName("CHK_ID").asString();
            throw DocumentRefused(secondHolderMessage(note, documentNo));
        }
    }
}

// The insert of `noteId` was refused as the note is on a document already:
// one whose save has committed, read in this save's transaction.
std::string DocumentStore::secondHolderMessage(const std::string& noteId, const std::string& documentNo)
{
    fb::Query& q = findHolder_;
    q.setParam("CHK_ID", noteId);
    q.setParam("MASTERBILLID", documentNo);
    q.open();
    const std::string holder = q.field(0).asString();
    q.close();
    if (holder.empty())
        return "票據 " + noteId + " 在兌現單 " + documentNo + " 重複";
    return heldNoteMessage(noteId, holder);
}

void DocumentStore::remove(const LoadedDocument& loaded)
{
    requireNoOpenTransaction();
    const std::string& documentNo = loaded.documentNo;
    fb::TransactionGuard transaction(connection_);
    requireUnchanged(loaded, "此次刪除未執行");
    // With the header locked, a row another transaction still holds is
    // waited for, and asked again once it has committed.
    fb::retryingConflicts(kLockRetry, [&] {
        runFor(deleteHeader_, documentNo);
        runFor(deleteLines_, documentNo);
        runFor(deleteVoucherRows_, documentNo);
        voucherDue_.forget(documentNo);
        return true;
    });
    commit(transaction, documentNo, "刪除");
}

} // namespace nb
