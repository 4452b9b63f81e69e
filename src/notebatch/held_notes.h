#pragma once

#include <optional>
#include <string>

namespace nb {

class Provider;

// A note is cashed on one stored document only. Which document holds a
// note is asked at every listing.
//
// A database made by this version has a unique index on
// NOTEBATCH_SUB.CHK_ID: each note is then looked up on its own, and the
// engine itself refuses a second document the note, so that a save need
// not ask. An older database may have a plain index there, or none; with
// none, a single pass over the lines answers for all notes at once, since
// a lookup per note would read every line once per note.
enum class NoteIndex { None, Plain, Unique };
NoteIndex noteIndex(Provider& provider);

// The memo of a listed note that the stored document `holder` holds. It is
// longer than the stored memo column, so it never comes from the database.
std::string heldMemo(const std::string& holder);
// The holding document named by such a memo, or nothing for any other memo.
std::optional<std::string> holderInMemo(const std::string& memo);

// What the clerk is told when a note on another document is to be cashed.
std::string heldNoteMessage(const std::string& noteId, const std::string& holder);

} // namespace nb
