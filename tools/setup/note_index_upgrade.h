#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {
class Connection;
}

namespace nb::setup {

// A note that lines of more than one cashing document hold, as a database
// made before the unique index of notes may have it.
struct NoteOnSeveralDocuments {
    std::string note;
    std::vector<std::string> documents; // sorted; a document twice holds the note twice
};

std::vector<NoteOnSeveralDocuments> notesOnSeveralDocuments(fb::Connection& connection);

enum class NoteIndexUpgrade { AlreadyUnique, Made };

// Makes the engine keep each note on one cashing document: the unique
// index of NOTEBATCH_SUB.CHK_ID, replacing the plain one of earlier
// versions. Where notes are already on several documents nothing is
// changed, and the SetupError names each of them with its documents.
NoteIndexUpgrade upgradeNoteIndex(fb::Connection& connection, const std::string& connectionString);

// Tables of this version that a workstation does without on a database made
// before them; --upgrade-database adds them.
std::vector<std::string> tablesAddedByUpgrade();

enum class TableUpgrade { AlreadyThere, Made };

// Makes the table of documents whose voucher must be built again, as the
// schema script `schema` makes it, where the database lacks it.
TableUpgrade upgradeVoucherDueTable(fb::Connection& connection, std::string_view schema,
                                    const std::string& connectionString);

} // namespace nb::setup
