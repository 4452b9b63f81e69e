// Filling a dataset from its provider: every row of the command text at
// once, or packets of a table's rows in key order, fetched as they are
// needed.
#include "data/dataset/dataset.h"

#include "data/dataset/fetch_sink.h"
#include "platform/text_encoding.h"

#include <algorithm>

namespace nb {

void DataSet::setPackets(Packets packets)
{
    if (active())
        fail("Cannot perform this operation on an open dataset");
    if (fieldByName(packets.keyField).calculated())
        fail("Field '" + packets.keyField + "' cannot key the packets");
    packets_ = std::move(packets);
}

DataSet::FirstRows DataSet::fetchFirstRows(std::size_t atLeast)
{
    if (!provider_)
        fail("Missing data provider or data packet");
    const std::vector<FieldDef> defs = fieldDefs();
    FirstRows fetched;
    detail::FetchSink sink(layout_, defs, nextRowId_, fetched.set.arena);
    if (!packets_) {
        provider_->fetchWithParams(commandText_, params_, sink);
        fetched.set.rows = sink.takeRows();
        return fetched;
    }
    keySlot_ = layout_.slotOfField[fieldByName(packets_->keyField).index()];
    const std::size_t limit = packets_->packetRows == 0 ? 0 : std::max(packets_->packetRows, atLeast);
    provider_->fetchWindow({packets_->table, packets_->keyField, {}, {}, limit}, sink);
    fetched.set.rows = sink.takeRows();
    fetched.complete = limit == 0 || fetched.set.rows.size() < limit;
    if (!fetched.set.rows.empty())
        fetched.lastKey = keyOf(fetched.set.rows.back());
    return fetched;
}

void DataSet::takeFirstRows(FirstRows fetched)
{
    rows_ = std::move(fetched.set.rows);
    rows_.shrink_to_fit();
    arena_ = std::move(fetched.set.arena);
    allFetched_ = fetched.complete;
    lastFetchedKey_ = std::move(fetched.lastKey);
    postedKeys_.clear();
}

Value DataSet::keyOf(const detail::PackedRow& row) const
{
    return row.value(layout_, keySlot_);
}

// Each packet is a statement of its own, so no cursor stays open between
// packets. A row stored at the source after the set opened comes with the
// packet that reaches its place in key order; one whose place the set has
// passed, or any once the set has read to its end, waits for a refresh.
std::size_t DataSet::appendWindow(const Value& through, std::size_t limit)
{
    const std::vector<FieldDef> defs = fieldDefs();
    detail::FetchSink sink(layout_, defs, nextRowId_, arena_);
    provider_->fetchWindow({packets_->table, packets_->keyField, lastFetchedKey_, through, limit}, sink);
    std::vector<detail::PackedRow> fetched = sink.takeRows();

    if (isNull(through) && (limit == 0 || fetched.size() < limit))
        allFetched_ = true;
    if (fetched.empty())
        return 0;
    lastFetchedKey_ = keyOf(fetched.back());
    const std::size_t before = rows_.size();
    for (const detail::PackedRow& row : fetched) {
        if (!postedKeys_.empty()) {
            const auto posted = std::find(postedKeys_.begin(), postedKeys_.end(), keyOf(row));
            if (posted != postedKeys_.end()) {
                postedKeys_.erase(posted);
                continue;
            }
        }
        rows_.push_back(row);
    }
    invalidateCalcCache();
    return rows_.size() - before;
}

bool DataSet::fetchUntil(std::size_t rowCount)
{
    const std::size_t before = rows_.size();
    while (rows_.size() < rowCount && !allFetched_)
        appendWindow({}, packets_->packetRows);
    return rows_.size() > before;
}

bool DataSet::fetchRest()
{
    if (allFetched_)
        return false;
    // One statement for the rest rather than packet after packet.
    return appendWindow({}, 0) > 0;
}

bool DataSet::fetchThroughKey(const Field& field, const Value& wanted)
{
    if (allFetched_)
        return false;
    if (!packets_ || field.index() != fieldByName(packets_->keyField).index())
        return fetchRest();
    // Rows after the wanted key cannot hold it; a text too long for the key
    // is held by no row at all.
    const auto* text = std::get_if<std::string>(&wanted);
    if (isNull(wanted) || (text && field.size() > 0
                           && utf8Prefix(*text, static_cast<std::size_t>(field.size())).size() != text->size()))
        return false;
    return appendWindow(wanted, 0) > 0;
}

std::size_t DataSet::rowAtOrAfterKey(const Value& key) const
{
    // The rows are in key order, as the engine orders the key.
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (!(keyOf(rows_[row]) < key))
            return row;
    return rows_.empty() ? 0 : rows_.size() - 1;
}

bool DataSet::fetchNextPacket()
{
    checkActive();
    return fetchUntil(rows_.size() + 1);
}

void DataSet::fetchAll()
{
    checkActive();
    if (fetchRest())
        notifyDataChange(nullptr);
}

std::size_t DataSet::recordCount() const
{
    // Fetching brings rows the set has had all along into memory; it
    // changes nothing else a caller can see, so counting stays const.
    if (!allFetched_ && active())
        const_cast<DataSet&>(*this).fetchAll();
    return rows_.size();
}

void DataSet::rememberPostedKey(const Value& keyBefore)
{
    if (allFetched_ || !packets_)
        return;
    const Value key = keyOf(rows_[cursor_]);
    if (!isNull(key) && key != keyBefore)
        postedKeys_.push_back(key);
}

} // namespace nb
