/*
 * Builds and reads the memo of a credit line, "票據" followed by the note and the customer.
 * afterNoteWord accepts only a memo that starts with the word and a blank. creditMemoKey and
 * isCreditMemoOf then read the note from what follows.
 */
#include "notebatchtoacc/credit_memo.h"

namespace nb::voucher {

namespace {

constexpr std::string_view kNoteWord = "票據";

// What follows "票據 " in a credit memo; nothing for any other memo.
bool afterNoteWord(std::string_view memo, std::string_view& rest)
{
    // "票據" alone, or "票據" followed directly by another character, is no credit memo.
    if (!memo.starts_with(kNoteWord) || memo.size() <= kNoteWord.size() || memo[kNoteWord.size()] != ' ')
        return false;
    rest = memo.substr(kNoteWord.size() + 1);
    return true;
}

} // namespace

std::string creditMemo(std::string_view noteId, std::string_view customer)
{
    std::string memo(kNoteWord);
    for (const std::string_view part : {noteId, customer}) {
        // An empty part adds no blank, so creditMemo("", "") gives just "票據".
        if (!part.empty())
            (memo += ' ') += part;
    }
    return memo;
}

std::string_view creditMemoKey(std::string_view memo)
{
    std::string_view rest;
    if (!afterNoteWord(memo, rest))
        return {};
    return rest.substr(0, rest.find(' '));
}

bool isCreditMemoOf(std::string_view memo, std::string_view noteId)
{
    std::string_view rest;
    if (noteId.empty() || !afterNoteWord(memo, rest) || !rest.starts_with(noteId))
        return false;
    // Note "A1" matches "票據 A1" and "票據 A1 C9", but not "票據 A12".
    return rest.size() == noteId.size() || rest[noteId.size()] == ' ';
}

} // namespace nb::voucher
