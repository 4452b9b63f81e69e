/*
 * Keeps rows in memory with a cursor and bof/eof flags over rows_. open and refresh take their
 * first rows through fetchFirstRows and takeFirstRows, and fetchUntil and fetchRest bring in
 * further rows where needed. Each row carries an id from nextRowId_, and bookmarks find records by
 * that id rather than by position. Calculated fields are filled by onCalcFields into a one-row
 * cache that is invalidated on every change. Changes are announced to attached DataSources unless
 * controls are disabled, and errors are DataErrors prefixed with the dataset's name.
 */
#include "data/dataset/dataset.h"

#include "data/dataset/data_source.h"
#include "data/dataset/fetch_sink.h"
#include "data/dataset/field_value.h"

#include <algorithm>

namespace nb {

DataSet::DataSet(std::string name, std::vector<FieldDef> fieldDefs) : name_(std::move(name))
{
    for (FieldDef& def : fieldDefs)
        addField(std::move(def));
}

DataSet::~DataSet()
{
    // Sources stay usable without a dataset; nobody is told, since the
    // window that owns them is going away too.
    for (DataSource* source : sources_)
        source->datasetDestroyed();
}

// ---------------------------------------------------------------- fields

Field& DataSet::addField(FieldDef def)
{
    // Fields may change only while the dataset is closed, because stored rows follow layout_. The
    // layout is rebuilt from every definition after each addition.
    if (active())
        fail("Cannot perform this operation on an open dataset");
    if (findField(def.name))
        fail("Duplicate field name '" + def.name + "'");
    fields_.push_back(std::make_unique<Field>(Field::Key{}, *this, std::move(def), fields_.size()));
    fieldList_.push_back(fields_.back().get());
    layout_ = detail::RowLayout::fromFields(fieldDefs());
    return *fields_.back();
}

// Returns null for an unknown name, while fieldByName raises a DataError instead.
Field* DataSet::findField(std::string_view name) const
{
    for (const auto& field : fields_)
        if (detail::sameName(field->name(), name))
            return field.get();
    return nullptr;
}

Field& DataSet::fieldByName(std::string_view name) const
{
    if (Field* field = findField(name))
        return *field;
    fail("Field '" + std::string(name) + "' not found");
}

std::vector<FieldDef> DataSet::fieldDefs() const
{
    std::vector<FieldDef> defs;
    defs.reserve(fields_.size());
    for (const auto& field : fields_)
        defs.push_back(field->def());
    return defs;
}

void DataSet::setParam(const std::string& name, Value value)
{
    // A parameter with the same name, regardless of case, has its value replaced but keeps its
    // first spelling and position. Any other name is appended.
    for (ProviderParam& param : params_) {
        if (detail::sameName(param.name, name)) {
            param.value = std::move(value);
            return;
        }
    }
    params_.push_back({name, std::move(value)});
}

// ------------------------------------------------------------- lifecycle

void DataSet::open()
{
    // Opening an open dataset does not fetch again.
    if (active())
        return;
    startBrowsing(fetchFirstRows(0));
}

void DataSet::createDataSet()
{
    // An open dataset is closed first. The new one starts with no rows and fetches nothing.
    close();
    startBrowsing({});
}

// The state turns to Browse and the data notice goes out before afterOpen. afterScroll runs only
// when there is a row to be on, and an empty set starts with both bof and eof set.
void DataSet::startBrowsing(FirstRows fetched)
{
    takeFirstRows(std::move(fetched));
    cursor_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    changeCount_ = 0;
    invalidateCalcCache();
    setState(DataSetState::Browse);
    notifyDataChange(nullptr);
    if (afterOpen)
        afterOpen(*this);
    if (!rows_.empty())
        runAfterScroll();
}

void DataSet::close()
{
    if (!active())
        return;
    // Any edit in progress is dropped without being posted.
    editBuffer_.clear();
    modified_ = false;
    takeFirstRows({});
    cursor_ = 0;
    bof_ = eof_ = false;
    changeCount_ = 0;
    invalidateCalcCache();
    setState(DataSetState::Inactive);
    notifyDataChange(nullptr);
}

void DataSet::refresh()
{
    checkActive();
    finishPendingEdit();
    if (changeCount_ > 0)
        fail("Must apply updates before refreshing data");
    // A set in packets comes back to its record by key: rows stored or
    // removed before it elsewhere would move it along with the position.
    const Value keyBefore = packets_ && !rows_.empty() ? keyOf(rows_[cursor_]) : Value{};
    // One row past the cursor's tells whether the cursor's is the last.
    FirstRows fetched = fetchFirstRows(isNull(keyBefore) ? cursor_ + 2 : 0);

    // Example: if the cursor was on row 4 of 12 and eof was false, fetchFirstRows got 6, so row 5
    // shows whether row 4 is still the last.
    const bool wasFirst = bof_;
    const bool wasLast = eof_;
    takeFirstRows(std::move(fetched));
    invalidateCalcCache();
    if (!isNull(keyBefore)) {
        fetchThroughKey(fieldByName(packets_->keyField), keyBefore);
        // And the one after it, should the record be gone.
        fetchUntil(rows_.size() + 1);
        cursor_ = rowAtOrAfterKey(keyBefore);
        fetchUntil(cursor_ + 2);
    }
    if (rows_.empty()) {
        cursor_ = 0;
        bof_ = eof_ = true;
    } else {
        // Same position, clamped; a flag survives only where it still holds.
        cursor_ = std::min(cursor_, rows_.size() - 1);
        // Example: cursor 9 with eof set and 12 rows now. The cursor stays at 9, but eof clears
        // because row 9 is no longer the last.
        bof_ = wasFirst && cursor_ == 0;
        eof_ = wasLast && cursor_ == rows_.size() - 1;
    }
    notifyDataChange(nullptr);
    if (afterRefresh)
        afterRefresh(*this);
}

// Runs `commandText` against the provider and replaces the current row with the single row it
// returns. If nothing comes back, the record is taken to be gone and removed. More than one row
// raises an error and leaves the dataset unchanged.
bool DataSet::refreshRecord(const std::string& commandText, const std::vector<ProviderParam>& params)
{
    checkActive();
    if (state_ != DataSetState::Browse)
        fail("Dataset not in browse mode");
    if (rows_.empty())
        return false;
    if (!provider_)
        fail("Missing data provider or data packet");
    const std::vector<FieldDef> defs = fieldDefs();
    detail::RowSet fetched;
    detail::FetchSink sink(layout_, defs, nextRowId_, fetched.arena);
    provider_->fetchWithParams(commandText, params, sink);
    fetched.rows = sink.takeRows();
    if (fetched.rows.size() > 1)
        fail("The command text selects more than the current record");

    if (fetched.rows.empty()) {
        // The one after it becomes current, though it may not be fetched yet.
        fetchUntil(cursor_ + 2);
        invalidateCalcCache();
        // The cursor keeps its index, so the next row becomes current. Example: with 3 rows and
        // the cursor on index 2, that row is removed and the cursor clamps to 1.
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
        cursor_ = rows_.empty() ? 0 : std::min(cursor_, rows_.size() - 1);
        bof_ = eof_ = rows_.empty();
        scrolled();
        return false;
    }
    invalidateCalcCache();
    // Copied into this set's own memory under the record's id, so that
    // bookmarks of it stay good.
    detail::RowBuilder builder(layout_);
    for (std::size_t slot = 0; slot < layout_.slots.size(); ++slot)
        builder.set(slot, fetched.rows.front().value(layout_, slot));
    // Reusing the old row's id keeps bookmarks to it valid.
    rows_[cursor_] = builder.build(rows_[cursor_].id(), arena_);
    notifyDataChange(nullptr);
    return true;
}

void DataSet::appendRecord(const std::vector<Value>& values)
{
    appendRecords(std::span(&values, 1));
}

// Works only in Browse, and an empty span changes nothing and notifies no one. Values beyond the
// field count are ignored, and fields with no value, or with no slot such as calculated ones, stay
// as builder.clear() left them. The cursor moves only when the set was empty, and no afterScroll
// runs.
void DataSet::appendRecords(std::span<const std::vector<Value>> rows)
{
    checkActive();
    if (state_ != DataSetState::Browse)
        fail("Dataset not in browse mode");
    if (rows.empty())
        return;
    // After the last row: every row first.
    fetchRest();
    const bool wasEmpty = rows_.empty();
    rows_.reserve(rows_.size() + rows.size());
    detail::RowBuilder builder(layout_);
    for (const std::vector<Value>& values : rows) {
        builder.clear();
        for (std::size_t i = 0; i < fields_.size() && i < values.size(); ++i) {
            const std::size_t slot = layout_.slotOfField[i];
            if (slot == detail::RowLayout::npos)
                continue;
            const FieldDef& def = fields_[i]->def();
            // Text for a text field is only cut to size, as the builder does
            // itself; borrowing it saves two copies a value.
            if (const auto* text = std::get_if<std::string>(&values[i]); text && def.type == FieldType::Text)
                builder.setText(slot, *text);
            else
                builder.set(slot, detail::toFieldValue(def, values[i]));
        }
        // Each appended row gets a fresh id.
        rows_.push_back(builder.build(nextRowId_++, arena_));
    }
    if (wasEmpty) {
        cursor_ = 0;
        bof_ = true;
        eof_ = false;
    }
    invalidateCalcCache();
    notifyDataChange(nullptr);
}

// --------------------------------------------------------------- reading

int DataSet::recNo() const
{
    // While onCalcFields runs, this reports the row being calculated, so the handler sees its own
    // row's number. Numbers count from 1, and 0 means closed or empty.
    if (calculating_)
        return static_cast<int>(calcRow_) + 1;
    if (!active() || rows_.empty())
        return 0;
    return static_cast<int>(cursor_) + 1;
}

bool DataSet::editing() const
{
    return state_ == DataSetState::Edit || state_ == DataSetState::Insert;
}

Value DataSet::currentValue(std::size_t fieldIndex) const
{
    if (calculating_)
        return valueAt(calcRow_, fieldIndex);
    if (!active() || rows_.empty())
        return {};
    return valueAt(cursor_, fieldIndex);
}

// Indexes out of range, or a closed dataset, give null. Calculated fields come first, then the
// edit buffer for the cursor row while editing, then the stored row.
Value DataSet::valueAt(std::size_t row, std::size_t fieldIndex) const
{
    if (!active() || row >= rows_.size() || fieldIndex >= fields_.size())
        return {};
    if (fields_[fieldIndex]->calculated())
        return calculatedValue(row, fieldIndex);
    if (editing() && row == cursor_)
        return editBuffer_[fieldIndex];
    return rows_[row].value(layout_, layout_.slotOfField[fieldIndex]);
}

std::string DataSet::textAt(std::size_t row, std::size_t fieldIndex) const
{
    return valueToText(valueAt(row, fieldIndex));
}

// Only one row's calculated values are cached. Reading row 3 twice runs onCalcFields once, and
// then reading row 4 runs it again for all of that row's fields. During the handler, its own row
// reads from the buffer it is filling and any other row reads null. If the handler throws, the
// cache stays invalid, so the next read runs it again.
Value DataSet::calculatedValue(std::size_t row, std::size_t fieldIndex) const
{
    if (calculating_)
        return row == calcRow_ ? calcBuffer_[fieldIndex] : Value{};
    if (!onCalcFields)
        return {};
    if (!calcValid_ || calcRow_ != row) {
        calcBuffer_.assign(fields_.size(), Value{});
        calcRow_ = row;
        calcValid_ = false;
        calculating_ = true;
        try {
            // Calculating changes nothing a caller can see but the
            // calculated values, so reading stays a const operation.
            onCalcFields(const_cast<DataSet&>(*this));
        } catch (...) {
            calculating_ = false;
            throw;
        }
        calculating_ = false;
        calcValid_ = true;
    }
    return calcBuffer_[fieldIndex];
}

void DataSet::invalidateCalcCache() const
{
    calcValid_ = false;
}

// ------------------------------------------------------------- bookmarks

std::optional<std::size_t> DataSet::rowOfId(std::uint32_t id) const
{
    // The id of a row being inserted resolves to the cursor only while the state is Insert.
    // Otherwise this is a linear scan of the stored rows.
    if (state_ == DataSetState::Insert && id == pendingRowId_)
        return cursor_;
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (!rows_[row].empty() && rows_[row].id() == id)
            return row;
    return std::nullopt;
}

Bookmark DataSet::getBookmark() const
{
    if (!active() || rows_.empty())
        return {};
    // While inserting, the bookmark holds the pending row's id, which rowOfId resolves only during
    // the insert or once a stored row carries it.
    if (state_ == DataSetState::Insert)
        return Bookmark(this, pendingRowId_);
    return Bookmark(this, rows_[cursor_].id());
}

bool DataSet::bookmarkValid(const Bookmark& bookmark) const
{
    // A bookmark from another dataset, or any bookmark while this one is closed, is invalid.
    return bookmark.owner_ == this && active() && rowOfId(bookmark.rowId_).has_value();
}

// ------------------------------------------------------ controls, sources

void DataSet::disableControls()
{
    // Calls nest and are counted. The state is remembered only at the outermost call.
    if (controlsDisabled_++ == 0)
        stateWhenDisabled_ = state_;
}

void DataSet::enableControls()
{
    // Extra enableControls calls are ignored. Only the outermost call sends notices: a state
    // notice only if the state differs from when controls were disabled, and a data notice always.
    // Example: disable, edit, post, enable sends only the data notice.
    if (controlsDisabled_ == 0)
        return;
    if (--controlsDisabled_ > 0)
        return;
    if (state_ != stateWhenDisabled_)
        notifyStateChange();
    notifyDataChange(nullptr);
}

void DataSet::attachSource(DataSource* source)
{
    sources_.push_back(source);
}

void DataSet::detachSource(DataSource* source)
{
    std::erase(sources_, source);
}

template <typename Notify>
void DataSet::forEachSource(Notify notify)
{
    if (controlsDisabled_ > 0)
        return;
    // A listener may repoint or destroy a source while we go through them.
    const std::vector<DataSource*> snapshot = sources_;
    // A source detached during the loop is skipped, and one attached during the loop is not told
    // this time.
    for (DataSource* source : snapshot)
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end())
            notify(*source);
}

void DataSet::notifyStateChange()
{
    forEachSource([](DataSource& source) { source.stateChanged(); });
}

void DataSet::notifyDataChange(Field* field)
{
    forEachSource([field](DataSource& source) { source.dataChanged(field); });
}

void DataSet::setState(DataSetState state)
{
    if (state_ == state)
        return;
    state_ = state;
    // The cache is cleared because editing states change what valueAt reads for the cursor row.
    invalidateCalcCache();
    notifyStateChange();
}

void DataSet::runAfterScroll()
{
    if (afterScroll)
        afterScroll(*this);
}

// --------------------------------------------------------------- checks

void DataSet::fail(const std::string& text) const
{
    // The dataset's name leads every message, as DataError expects.
    throw DataError(name_ + ": " + text);
}

void DataSet::checkActive() const
{
    if (!active())
        fail("Cannot perform this operation on a closed dataset");
}

void DataSet::checkCanModify() const
{
    if (readOnly_)
        fail("Cannot modify a read-only dataset");
}

} // namespace nb
