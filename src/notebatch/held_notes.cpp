/*
 * Keeps each note on one stored document. It checks whether the engine enforces this, and it
 * builds and reads the memo that marks a listed note as held elsewhere. It also words the clerk's
 * refusal.
 */
#include "notebatch/held_notes.h"

#include "data/dataset/provider.h"

#include <string_view>

namespace nb {

namespace {

constexpr std::string_view kHeldMemoPrefix = "已在兌現單 ";

} // namespace

bool notesUniqueInLines(Provider& provider)
{
    // A sink that ignores every value and only counts finished rows; one row is enough to answer.
    class Rows : public RowSink {
    public:
        std::size_t count = 0;
        void columns(const std::vector<std::string>&) override {}
        void beginRow() override {}
        void setNull(std::size_t) override {}
        void setText(std::size_t, std::string_view) override {}
        void setInteger(std::size_t, std::int64_t) override {}
        void setFloat(std::size_t, double) override {}
        void endRow() override { ++count; }
    } rows;
    // Only an active unique index on CHK_ID alone qualifies; a unique index spanning more columns
    // would still allow one note on two documents.
    provider.fetch("select first 1 1 from RDB$INDICES i\n"
                   " join RDB$INDEX_SEGMENTS g on g.RDB$INDEX_NAME = i.RDB$INDEX_NAME\n"
                   " where i.RDB$RELATION_NAME = 'NOTEBATCH_SUB' and g.RDB$FIELD_NAME = 'CHK_ID'\n"
                   "   and i.RDB$UNIQUE_FLAG = 1 and i.RDB$SEGMENT_COUNT = 1\n"
                   "   and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0",
                   rows);
    return rows.count > 0;
}

std::string heldMemo(const std::string& holder)
{
    return std::string(kHeldMemoPrefix) + holder;
}

std::optional<std::string> holderInMemo(const std::string& memo)
{
    // A memo that is exactly the prefix yields nothing, so a returned holder is never empty.
    if (memo.size() <= kHeldMemoPrefix.size() || !memo.starts_with(kHeldMemoPrefix))
        return std::nullopt;
    return memo.substr(kHeldMemoPrefix.size());
}

std::string heldNoteMessage(const std::string& noteId, const std::string& holder)
{
    return "票據 " + noteId + " 已在兌現單 " + holder + "，不可重複兌現";
}

} // namespace nb
