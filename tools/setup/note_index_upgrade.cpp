/*
 * Upgrades an older database in two steps, each of which checks the catalog first and changes
 * nothing already in place. upgradeNoteIndex reads the indexes on NOTEBATCH_SUB.CHK_ID and refuses
 * with a list of the notes found on several documents. Otherwise it creates the unique index and
 * drops the plain ones under one commit. upgradeVoucherDueTable creates the table from the
 * statement the schema script holds for it. Both turn database errors into SetupError with the
 * connection string, after first asking again whether the result is already there.
 */
#include "setup/note_index_upgrade.h"

#include "data/firebird/connection.h"
#include "data/firebird/database_error.h"
#include "data/firebird/query.h"
#include "data/firebird/script.h"
#include "notebatch/voucher_due.h"
#include "setup/database_admin.h"
#include "setup/file_output.h"

#include <cstddef>

namespace nb::setup {

namespace {

constexpr const char* kUniqueIndex = "UX_NOTEBATCH_SUB_NOTE";
// Enough for an administrator to start from; the count tells the rest.
constexpr std::size_t kNotesNamed = 50;

// The active single-column indexes on CHK_ID: whether one of them is unique, and the names of the
// others.
struct NoteIndexes {
    bool unique = false;
    std::vector<std::string> plain; // earlier versions' index of CHK_ID alone
};

NoteIndexes noteIndexes(fb::Connection& connection)
{
    NoteIndexes found;
    fb::Query query(connection, "NoteIndexes");
    // trim strips the blank padding of the catalog's fixed-length names, so each name can be
    // quoted exactly when it is dropped.
    query.addLine("select trim(i.RDB$INDEX_NAME), coalesce(i.RDB$UNIQUE_FLAG, 0) from RDB$INDICES i");
    query.addLine(" join RDB$INDEX_SEGMENTS g on g.RDB$INDEX_NAME = i.RDB$INDEX_NAME");
    query.addLine(" where i.RDB$RELATION_NAME = 'NOTEBATCH_SUB' and g.RDB$FIELD_NAME = 'CHK_ID'");
    // Indexes over more columns and inactive ones are left out: an inactive unique index does not
    // count as unique, and an inactive plain one is not dropped.
    query.addLine("   and i.RDB$SEGMENT_COUNT = 1 and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0");
    for (query.open(); !query.eof(); query.next()) {
        if (query.field(1).asInteger() == 1)
            found.unique = true;
        else
            found.plain.push_back(query.field(0).asString());
    }
    return found;
}

std::string refusal(const std::vector<NoteOnSeveralDocuments>& notes, const std::string& connectionString)
{
    std::string text = "the database " + connectionString
                       + " cannot keep each note on one cashing document: these notes are on several "
                         "documents, and their money counts more than once:";
    for (std::size_t i = 0; i < notes.size() && i < kNotesNamed; ++i) {
        text += "\n  " + notes[i].note + ":";
        for (const std::string& document : notes[i].documents)
            text += " " + document;
    }
    // For example, 53 notes give 50 listed lines and then "and 3 notes more".
    if (notes.size() > kNotesNamed)
        text += "\n  and " + std::to_string(notes.size() - kNotesNamed) + " notes more";
    text += "\nLeave each note on one document (edit or delete the others in the cashing window), then run "
            "--upgrade-database again. Nothing in the database was changed.";
    return text;
}

} // namespace

std::vector<NoteOnSeveralDocuments> notesOnSeveralDocuments(fb::Connection& connection)
{
    std::vector<NoteOnSeveralDocuments> notes;
    fb::Query query(connection, "NotesOnSeveralDocuments");
    query.addLine("select s.CHK_ID, s.MASTERBILLID from NOTEBATCH_SUB s");
    // count(*) counts lines, not documents, so a note on two lines of one document is listed too,
    // with that document twice.
    query.addLine(" where s.CHK_ID in (select CHK_ID from NOTEBATCH_SUB where CHK_ID is not null");
    query.addLine("                    group by CHK_ID having count(*) > 1)");
    query.addLine(" order by s.CHK_ID, s.MASTERBILLID");
    for (query.open(); !query.eof(); query.next()) {
        const std::string note = query.field(0).asString();
        // The order by keeps each note's rows together, so a new group starts only where the note
        // changes.
        if (notes.empty() || notes.back().note != note)
            notes.push_back({note, {}});
        notes.back().documents.push_back(query.field(1).asString());
    }
    return notes;
}

NoteIndexUpgrade upgradeNoteIndex(fb::Connection& connection, const std::string& connectionString)
{
    const NoteIndexes indexes = noteIndexes(connection);
    // A unique index already in place ends the upgrade before the duplicate search runs.
    if (indexes.unique)
        return NoteIndexUpgrade::AlreadyUnique;
    if (const auto notes = notesOnSeveralDocuments(connection); !notes.empty())
        throw SetupError(refusal(notes, connectionString));
    try {
        fb::TransactionGuard transaction(connection);
        fb::Query ddl(connection, "NoteIndex");
        // The unique index is made before the plain ones are dropped, and one commit ends it all;
        // making it over data that still holds a duplicate fails with the unique violation handled
        // below.
        ddl.addLine(std::string("create unique index ") + kUniqueIndex + " on NOTEBATCH_SUB (CHK_ID)");
        ddl.execSql();
        for (const std::string& name : indexes.plain) {
            ddl.clearSql();
            std::string quoted;
            // Doubles each double quote inside the name and wraps the result in quotes, so A"B
            // becomes "A""B" and keeps its exact case.
            for (char c : name)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            ddl.addLine("drop index \"" + quoted + "\"");
            ddl.execSql();
        }
        transaction.commit();
    } catch (const fb::DatabaseError& e) {
        // A workstation saved a note twice since the question above.
        if (e.isUniqueViolation())
            if (const auto notes = notesOnSeveralDocuments(connection); !notes.empty())
                throw SetupError(refusal(notes, connectionString));
        throw SetupError("the unique index of notes could not be made in " + connectionString + ": " + e.what());
    }
    return NoteIndexUpgrade::Made;
}

std::vector<std::string> tablesAddedByUpgrade()
{
    return {kVoucherDueTable};
}

TableUpgrade upgradeVoucherDueTable(fb::Connection& connection, std::string_view schema,
                                    const std::string& connectionString)
{
    if (fb::hasTable(connection, kVoucherDueTable))
        return TableUpgrade::AlreadyThere;
    const std::string statement = tableStatement(schema, kVoucherDueTable);
    // An empty statement means the script holds none for this table.
    if (statement.empty())
        throw SetupError(std::string("the schema script does not make ") + kVoucherDueTable);
    try {
        fb::TransactionGuard transaction(connection);
        fb::Query ddl(connection, "VoucherDueTable");
        ddl.addLine(statement);
        ddl.execSql();
        transaction.commit();
    } catch (const fb::DatabaseError& e) {
        // Another upgrade made it meanwhile.
        if (fb::hasTable(connection, kVoucherDueTable))
            return TableUpgrade::AlreadyThere;
        throw SetupError(std::string("the table ") + kVoucherDueTable + " could not be made in " + connectionString
                         + ": " + e.what());
    }
    return TableUpgrade::Made;
}

} // namespace nb::setup
