/*
 * Runs every books check in a fixed order over one snapshot and gathers the findings into a
 * report. Bank accounts come before headers so a header's empty ledger account can be filled, and
 * headers before voucher lines because VoucherBook works against the DocumentBook. Vouchers, their
 * dues and headers come before the lines so each cashed line can be matched against its document's
 * vouchers as it streams past. Totals are judged only in the finish calls, after every line; the
 * duplicate-note and counter checks run last, and the report is sorted before it is returned.
 */
#include "check/check_books.h"

#include "check/books_snapshot.h"
#include "check/counter_check.h"
#include "check/document_book.h"
#include "check/voucher_book.h"
#include "data/firebird/connection.h"
#include "notebatch/voucher_due.h"
#include "setup/note_index_upgrade.h"

namespace nb::check {

namespace {

void checkNotesOnSeveralDocuments(BooksSnapshot& snapshot, CheckReport& report)
{
    // Where the engine keeps each note on one line there is nothing to find.
    if (snapshot.notesUniqueInLines())
        return;
    // Each entry names a note and every document cashing it; a note N on documents D1 and D2
    // yields "note N is cashed 2 times, on documents D1 D2".
    for (const setup::NoteOnSeveralDocuments& note : setup::notesOnSeveralDocuments(snapshot.connection())) {
        std::string documents;
        for (const std::string& document : note.documents)
            documents += " " + document;
        report.add(FindingKind::NoteOnTwoDocuments, note.note,
                   "note " + note.note + " is cashed " + std::to_string(note.documents.size())
                       + " times, on documents" + documents);
    }
}

} // namespace

CheckReport checkBooks(fb::Connection& connection)
{
    connection.connect();
    CheckReport report;
    // The database is recorded before the snapshot starts, so the report names it whatever the
    // reads find.
    report.database = connection.definition()->database;
    // The snapshot lives to the end of this function, so every read below shares it and its
    // rollback comes only after the report is built.
    BooksSnapshot snapshot(connection);

    // The headers and the vouchers are held; the lines, by far the most
    // rows, stream past them once beside their notes.
    DocumentBook documents(report);
    snapshot.bankAccounts([&](const BankAccountRow& row) { documents.addBankAccount(row); });
    snapshot.headers([&](const HeaderRow& row) { documents.addHeader(row); });
    VoucherBook vouchers(report, documents);
    snapshot.voucherLines([&](const VoucherLineRow& row) { vouchers.addLine(row); });
    vouchers.linkDocuments();
    if (snapshot.hasVoucherDueTable())
        snapshot.vouchersDue([&](const VoucherDueRow& row) { vouchers.addDue(row); });
    else
        report.inform(FindingKind::NoVoucherDueTable, kVoucherDueTable,
                      std::string("this database has no table ") + kVoucherDueTable
                          + " (made by an earlier version): documents owing a voucher were not checked");
    snapshot.voucherHeaders([&](const VoucherHeaderRow& row) { vouchers.addHeader(row); });
    snapshot.lines([&](const LineRow& row) {
        const DocumentBook::CountedLine line = documents.addLine(row);
        // Only a cashed line whose document has a local amount and at least one voucher is
        // matched; the number and document pointers come from addLine's found document.
        if (line.marked && line.local && !line.document->vouchers.empty())
            vouchers.matchNote(*line.number, *line.document, row.note, *line.local);
    });
    // Document totals are compared only here, once every line has been added.
    documents.finish();
    vouchers.finish();

    checkNotesOnSeveralDocuments(snapshot, report);
    // Counters run after all lines because the stored numbers include those of lines with no
    // header.
    checkCounters(snapshot.counters(), documents, report);
    // Sorting gives the same output order whatever order the engine returned rows in.
    report.sort();
    return report;
}

} // namespace nb::check
