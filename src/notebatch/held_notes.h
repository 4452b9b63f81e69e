#pragma once

#include <optional>
#include <string>

namespace nb {

class Provider;

// A note is cashed on one stored document only. A database made by this
// version has a unique index on NOTEBATCH_SUB.CHK_ID, and the engine itself
// refuses a second document the note; true when the database has it. An
// older one may not, and there a save asks the other documents itself.
bool notesUniqueInLines(Provider& provider);

// The memo of a listed note that the stored document `holder` holds. It is
// longer than the stored memo column, so it never comes from the database.
std::string heldMemo(const std::string& holder);
// The holding document named by such a memo, or nothing for any other memo.
std::optional<std::string> holderInMemo(const std::string& memo);

// What the clerk is told when a note on another document is to be cashed.
std::string heldNoteMessage(const std::string& noteId, const std::string& holder);

} // namespace nb
