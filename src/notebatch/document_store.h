#pragma once

#include "data/firebird/connection.h"
#include "data/firebird/query.h"
#include "data/sql_provider.h"
#include "notebatch/due_notes.h"
#include "notebatch/voucher_due_on_save.h"
#include "notebatch/voucher_removal.h"
#include "notebatch/loaded_document.h"
#include "platform/clock.h"
#include "platform/date_settings.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace nb {

class DataSet;

// A save refused because the document disagrees with the notes it cashes;
// the text, for the clerk, names the note.
class DocumentRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A save or deletion refused as the stored document is no longer the one
// the window read: another workstation deleted or changed it meanwhile.
class DocumentOutOfDate : public DocumentRefused {
public:
    using DocumentRefused::DocumentRefused;
};

// The connection to the database was lost while a save or deletion was
// being committed: the server may have stored it or not, and only a new
// read can tell. The text, for the clerk, says so.
class OutcomeUnknown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A document with no ticked note cashes nothing and is never stored: for a
// stored document (`documentNo` not empty) the clerk is told to tick a note
// or delete the document. Raises DocumentRefused.
void requireTickedNote(const DataSet& lines, const std::string& documentNo);

// Writes cashing documents: the header and its marked lines, and removes a
// document with its voucher rows. Each is one transaction on the write
// connection, so a failure leaves the database as it was; a commit cut off
// by a lost connection raises OutcomeUnknown.
class DocumentStore {
public:
    DocumentStore(fb::Connection& writeConnection, const DateSettings& settings, const Clock& clock);

    // Writes the document of the header's current record: the header and
    // every line whose mark begins with "T", numbered with the header's
    // number; of an edited document, the header in place and the lines
    // that changed only. A new document (no `loaded`) never replaces a stored one of
    // the same number: that save fails. An edited one is rewritten only
    // while the stored document is still `loaded`, as the window read it;
    // else DocumentOutOfDate. Every written line must be a note that still exists,
    // was deposited to the header's account, is due by the document's date
    // and is on no other stored document; else DocumentRefused. Saves of one
    // account take turns, and a database made by this version keeps each
    // note on one document itself, so two documents never take the same
    // note at once.
    // A document with no ticked note is refused (requireTickedNote).
    // With the accounting link on, the same transaction marks the voucher
    // to be built again where the save leaves it stale or owed; with it
    // off, the same transaction removes the document's voucher, so that no
    // voucher is left looking current beside a document it was not made of.
    // Raises on any failure, after rolling back.
    void save(DataSet& header, DataSet& lines, const std::string& userId, const LoadedDocument* loaded,
              bool voucherLinkOn);

    // Removes the stored document `loaded`: its header, lines, its voucher
    // rows in ACC_MAIN and its mark of a voucher owed; only while the stored
    // document is still as the window read it, and with its header locked
    // as a save locks it; else DocumentOutOfDate, which says whether it was
    // changed or is gone. Raises on any failure, after rolling back.
    void remove(const LoadedDocument& loaded);

    // Whether the database keeps the marks of vouchers to be built again.
    bool keepsVoucherMarks() { return voucherDue_.kept(); }

private:
    struct MarkedLine;
    static std::vector<MarkedLine> markedLines(const DataSet& lines);
    void requireNoOpenTransaction() const;
    // `undone` says what the refusal leaves undone.
    void requireUnchanged(const LoadedDocument& loaded, const std::string& undone);
    void commit(fb::TransactionGuard& transaction, const std::string& documentNo, const std::string& what);
    void checkMarkedNotes(const DataSet& header, const std::vector<MarkedLine>& marked);
    void writeDocument(const DataSet& header, DataSet& lines, const std::string& userId, bool isNew);
    void prepareLocks();
    bool lockAccount(const std::string& accountId);
    void lockNotes(const std::vector<MarkedLine>& marked);
    void checkAgainstNotes(const std::vector<MarkedLine>& marked, const std::string& accountId,
                           const std::string& billDate, const HolderMap* holders);
    std::string whyNotDue(const std::string& noteId, const std::string& accountId, const std::string& billDate);
    // Binds the header's values to the insert or the update and runs it.
    void writeHeader(fb::Query& statement, const DataSet& header, const std::string& documentNo);
    // The stored lines of the document by note; none when a line has no
    // note or a note is there twice.
    using StoredLines = std::unordered_map<std::string, std::vector<Value>>;
    std::optional<StoredLines> readStoredLines(const std::string& documentNo);
    // The marked lines of the window: each inserted, or with `stored`
    // changed where it differs and left where it does not; the stored
    // lines the window no longer holds are deleted.
    void writeMarkedLines(DataSet& lines, const DataSet& header, const std::string& userId, StoredLines* stored);
    void writeLinesOfWindow(DataSet& lines, const DataSet& header, const std::string& userId, StoredLines* stored);
    std::string secondHolderMessage(const std::string& noteId, const std::string& documentNo);

    fb::Connection& connection_;
    // Each statement of the save and the removal, on the write connection.
    // The four that rewrite the document keep the names the suite gives them.
    fb::Query deleteHeader_;
    fb::Query deleteLines_;
    fb::Query insertHeader_;
    fb::Query updateHeader_;
    fb::Query insertLine_;
    fb::Query updateLine_;
    fb::Query deleteLine_;
    fb::Query readLines_;
    fb::Query deleteVoucherRows_;
    std::optional<fb::Query> lockAccount_;
    std::optional<fb::Query> lockNote_;
    std::optional<fb::Query> lockDocument_;
    fb::Query readNote_;
    fb::Query findHolder_;
    // Reads the notes inside the save's transaction.
    SqlProvider notesReader_;
    const DateSettings& settings_;
    const Clock& clock_;
    VoucherDueOnSave voucherDue_;
    VoucherRemoval voucherRemoval_;
};

// A stored date text in the "YYYY/MM/DD" form; a time after the date is
// ignored. Raises DateError when the text does not read as a date.
std::string normalisedDate(const std::string& text, const DateSettings& settings);

} // namespace nb
