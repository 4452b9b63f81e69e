#include "notebatch/held_notes.h"

#include "data/dataset/provider.h"

#include <string_view>

namespace nb {

namespace {

constexpr std::string_view kHeldMemoPrefix = "已在兌現單 ";

} // namespace

NoteIndex noteIndex(Provider& provider)
{
    class Best : public RowSink {
    public:
        NoteIndex found = NoteIndex::None;
        void columns(const std::vector<std::string>&) override {}
        void beginRow() override {}
        void setNull(std::size_t) override {}
        void setText(std::size_t, std::string_view) override {}
        void setInteger(std::size_t, std::int64_t unique) override
        {
            if (unique != 0)
                found = NoteIndex::Unique;
            else if (found == NoteIndex::None)
                found = NoteIndex::Plain;
        }
        void setFloat(std::size_t, double) override {}
        void endRow() override {}
    } best;
    // Only an index of CHK_ID alone makes a note unique; any that starts
    // with it finds the note.
    provider.fetch("select iif(coalesce(i.RDB$UNIQUE_FLAG, 0) = 1 and i.RDB$SEGMENT_COUNT = 1, 1, 0)\n"
                   " from RDB$INDICES i\n"
                   " join RDB$INDEX_SEGMENTS g on g.RDB$INDEX_NAME = i.RDB$INDEX_NAME\n"
                   " where i.RDB$RELATION_NAME = 'NOTEBATCH_SUB' and g.RDB$FIELD_NAME = 'CHK_ID'\n"
                   "   and g.RDB$FIELD_POSITION = 0 and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0",
                   best);
    return best.found;
}

std::string heldMemo(const std::string& holder)
{
    return std::string(kHeldMemoPrefix) + holder;
}

std::optional<std::string> holderInMemo(const std::string& memo)
{
    if (memo.size() <= kHeldMemoPrefix.size() || !memo.starts_with(kHeldMemoPrefix))
        return std::nullopt;
    return memo.substr(kHeldMemoPrefix.size());
}

std::string heldNoteMessage(const std::string& noteId, const std::string& holder)
{
    return "票據 " + noteId + " 已在兌現單 " + holder + "，不可重複兌現";
}

} // namespace nb
