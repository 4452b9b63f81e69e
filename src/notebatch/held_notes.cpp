#include "notebatch/held_notes.h"

#include "data/firebird/query.h"

#include <string_view>

namespace nb {

namespace {

constexpr std::string_view kHeldMemoPrefix = "已在兌現單 ";

} // namespace

bool notesIndexed(fb::Query& query)
{
    query.close();
    query.clearSql();
    query.addLine("select first 1 1 from RDB$INDICES i");
    query.addLine(" join RDB$INDEX_SEGMENTS g on g.RDB$INDEX_NAME = i.RDB$INDEX_NAME");
    query.addLine(" where i.RDB$RELATION_NAME = 'NOTEBATCH_SUB' and g.RDB$FIELD_NAME = 'CHK_ID'");
    query.addLine("   and g.RDB$FIELD_POSITION = 0 and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0");
    query.open();
    const bool indexed = !query.eof();
    query.close();
    return indexed;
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
