/*
 * Navigation, locate, bookmarks and record editing for DataSet. Each cursor move first calls
 * finishPendingEdit, which posts a modified record and cancels an untouched one. It then fetches
 * packets where needed and ends in scrolled, which drops the calculated-value cache, tells the
 * data sources and runs afterScroll. Insert and append put an empty row into rows_ and keep the
 * record's values in editBuffer_; edit copies the stored row into that buffer. Post packs the
 * buffer into a row in the arena, and writeValue converts each field write and undoes it when
 * onValidate throws.
 */
#include "data/dataset/dataset.h"

#include "data/dataset/field_value.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace nb {

// ------------------------------------------------------------ navigation

void DataSet::first()
{
    checkActive();
    finishPendingEdit();
    cursor_ = 0;
    bof_ = true;
    // Cursor 0 with bof set; eof is set as well only when there are no rows.
    eof_ = rows_.empty();
    scrolled();
}

void DataSet::last()
{
    checkActive();
    finishPendingEdit();
    // The last row is the last of every row.
    fetchRest();
    // An empty set leaves the cursor at 0 with both bof and eof set.
    cursor_ = rows_.empty() ? 0 : rows_.size() - 1;
    eof_ = true;
    bof_ = rows_.empty();
    scrolled();
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

void DataSet::moveBy(int distance)
{
    checkActive();
    finishPendingEdit();
    // At an end, a move further that way is no move at all: no event runs.
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_) || rows_.empty())
        return;
    // Packets up to the row wanted, or to the end of the source.
    if (distance > 0)
        fetchUntil(cursor_ + static_cast<std::size_t>(distance) + 1);
    bof_ = eof_ = false;
    if (distance > 0) {
        // Room is the number of rows after the cursor. For example, with 5 rows held, cursor 3 and
        // distance 4, room is 1, so the cursor stops at 4 and eof is set because 4 > 1.
        const std::size_t room = rows_.size() - 1 - cursor_;
        const auto wanted = static_cast<std::size_t>(distance);
        cursor_ += std::min(wanted, room);
        eof_ = wanted > room;
    } else {
        const std::size_t room = cursor_;
        // Negating through long long keeps the most negative int from overflowing.
        const auto wanted = static_cast<std::size_t>(-static_cast<long long>(distance));
        cursor_ -= std::min(wanted, room);
        bof_ = wanted > room;
    }
    scrolled();
}

bool DataSet::locate(std::string_view fieldName, const Value& value)
{
    checkActive();
    Field& field = fieldByName(fieldName);
    finishPendingEdit();
    // Converted to the field's type but never cut to its size: a longer
    // value must not match the stored prefix.
    FieldDef unlimited = field.def();
    unlimited.size = 0;
    const Value wanted = detail::toFieldValue(unlimited, value);
    // A field without a stored slot, a calculated one, is compared through valueAt, which computes
    // its value for each row.
    const std::size_t slot = layout_.slotOfField[field.index()];
    const auto firstMatch = [&](std::size_t from) -> std::optional<std::size_t> {
        for (std::size_t row = from; row < rows_.size(); ++row)
            if (slot == detail::RowLayout::npos ? valueAt(row, field.index()) == wanted
                                                : storedEquals(row, slot, wanted))
                return row;
        return std::nullopt;
    };
    std::optional<std::size_t> found = firstMatch(0);
    if (!found && !allFetched_) {
        // A locate looks through every row that might match: the rest of the
        // set, or by its key only the rows up to the key wanted.
        const std::size_t unread = rows_.size();
        if (!fetchThroughKey(field, wanted))
            return false;
        found = firstMatch(unread);
        if (!found) {
            // No match, but rows came in: views must hear of them even though the cursor stays.
            notifyDataChange(nullptr);
            return false;
        }
    }
    if (!found)
        return false;
    cursor_ = *found;
    bof_ = eof_ = false;
    scrolled();
    return true;
}

bool DataSet::storedEquals(std::size_t row, std::size_t slot, const Value& wanted) const
{
    const detail::PackedRow& packed = rows_[row];
    // A stored null matches only a null value; a value of any other alternative never matches.
    if (packed.isNull(layout_, slot))
        return isNull(wanted);
    if (const auto* text = std::get_if<std::string>(&wanted))
        return packed.text(layout_, slot) == *text;
    if (const auto* n = std::get_if<std::int64_t>(&wanted))
        return packed.integer(layout_, slot) == *n;
    if (const auto* d = std::get_if<double>(&wanted))
        return packed.real(layout_, slot) == *d;
    return false;
}

void DataSet::gotoBookmark(const Bookmark& bookmark)
{
    checkActive();
    finishPendingEdit();
    // A bookmark of another dataset, or of a row no longer held, finds nothing.
    const auto row = bookmark.owner_ == this ? rowOfId(bookmark.rowId_) : std::nullopt;
    if (!row)
        fail("Record not found");
    cursor_ = *row;
    bof_ = eof_ = false;
    scrolled();
}

void DataSet::scrolled()
{
    // The cache is dropped before views are told, so they compute calculated fields for the new
    // row.
    invalidateCalcCache();
    notifyDataChange(nullptr);
    runAfterScroll();
}

// --------------------------------------------------------------- editing

void DataSet::finishPendingEdit()
{
    // Posting can fail, for example on a required field, and then the move that called this does
    // not happen.
    if (!editing())
        return;
    if (modified_)
        post();
    else
        cancel();
}

void DataSet::insert()
{
    checkActive();
    checkCanModify();
    finishPendingEdit();
    // The new row goes before the current one, or at 0 in an empty set.
    startNewRecord(rows_.empty() ? 0 : cursor_);
}

void DataSet::append()
{
    checkActive();
    checkCanModify();
    finishPendingEdit();
    // After the last row: every row first.
    fetchRest();
    startNewRecord(rows_.size());
}

void DataSet::startNewRecord(std::size_t position)
{
    const std::size_t previous = cursor_;
    // Rows from this position on shift down by one; cursorBeforeInsert_ is where a cancel returns.
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position), detail::PackedRow{});
    cursor_ = position;
    cursorBeforeInsert_ = previous;
    // The id is taken now and given to the row when it is posted.
    pendingRowId_ = nextRowId_++;
    editBuffer_.assign(fields_.size(), Value{});
    modified_ = false;
    bof_ = eof_ = false;
    // The state becomes Insert before onNewRecord so the handler can write fields.
    setState(DataSetState::Insert);
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        dropNewRecord();
        notifyDataChange(nullptr);
        throw;
    }
    // Defaults written by onNewRecord do not count as a change.
    modified_ = false;
    notifyDataChange(nullptr);
    runAfterScroll();
}

void DataSet::dropNewRecord()
{
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    // The cursor returns to where it was, clamped. For example, appending to 3 rows from cursor 2
    // puts the new row at 3; dropping it leaves 3 rows and cursor min(2, 2) = 2.
    cursor_ = rows_.empty() ? 0 : std::min(cursorBeforeInsert_, rows_.size() - 1);
    bof_ = eof_ = rows_.empty();
    editBuffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
}

void DataSet::edit()
{
    checkActive();
    if (editing())
        return;
    // Editing an empty set starts a new record instead.
    if (rows_.empty()) {
        insert();
        return;
    }
    checkCanModify();
    editBuffer_.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::size_t slot = layout_.slotOfField[i];
        // Calculated fields have no slot and start as null in the buffer.
        editBuffer_[i] = slot == detail::RowLayout::npos ? Value{} : rows_[cursor_].value(layout_, slot);
    }
    modified_ = false;
    setState(DataSetState::Edit);
}

void DataSet::post()
{
    checkActive();
    if (!editing())
        fail("Dataset not in edit or insert mode");
    if (beforePost)
        beforePost(*this);
    // The handler may have settled the record itself.
    if (!editing())
        return;
    // A missing required value leaves the set editing with its buffer intact.
    for (const auto& field : fields_)
        if (field->required() && !field->calculated() && isNull(editBuffer_[field->index()]))
            fail("Field '" + field->displayLabel() + "' must have a value");

    detail::RowBuilder builder(layout_);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (const std::size_t slot = layout_.slotOfField[i]; slot != detail::RowLayout::npos)
            builder.set(slot, editBuffer_[i]);
    const bool inserting = state_ == DataSetState::Insert;
    const std::uint32_t id = inserting ? pendingRowId_ : rows_[cursor_].id();
    // The row's previous key goes to rememberPostedKey only for an existing row while rows are
    // still unread; otherwise it is null.
    const Value keyBefore = inserting || allFetched_ ? Value{} : keyOf(rows_[cursor_]);
    // The row keeps its id, so bookmarks to it stay valid.
    rows_[cursor_] = builder.build(id, arena_);
    rememberPostedKey(keyBefore);

    // Each post counts once, which keeps refresh refused until mergeChangeLog.
    ++changeCount_;
    editBuffer_.clear();
    modified_ = false;
    bof_ = eof_ = false;
    setState(DataSetState::Browse);
    invalidateCalcCache();
    notifyDataChange(nullptr);
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel()
{
    checkActive();
    // For a new record, afterScroll runs before afterCancel, since the cursor moves back.
    if (state_ == DataSetState::Insert) {
        dropNewRecord();
        invalidateCalcCache();
        notifyDataChange(nullptr);
        runAfterScroll();
    } else if (state_ == DataSetState::Edit) {
        editBuffer_.clear();
        modified_ = false;
        // The cursor does not move, so no scroll event runs.
        bof_ = eof_ = rows_.empty();
        setState(DataSetState::Browse);
        notifyDataChange(nullptr);
    } else {
        // Outside edit and insert there is nothing to cancel, and afterCancel does not run.
        return;
    }
    if (afterCancel)
        afterCancel(*this);
}

void DataSet::remove()
{
    checkActive();
    // Deleting a record that is being inserted just cancels it.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (rows_.empty())
        fail("Cannot perform this operation on an empty dataset");
    checkCanModify();
    // The one after it becomes current, though it may not be fetched yet.
    fetchUntil(cursor_ + 2);
    if (beforeDelete)
        beforeDelete(*this);
    if (state_ == DataSetState::Insert || rows_.empty())
        return; // the handler moved the dataset on its own

    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    // Deleting the last row makes the one before it current.
    if (cursor_ >= rows_.size() && !rows_.empty())
        cursor_ = rows_.size() - 1;
    if (rows_.empty())
        cursor_ = 0;
    ++changeCount_;
    editBuffer_.clear();
    modified_ = false;
    bof_ = eof_ = rows_.empty();
    setState(DataSetState::Browse);
    if (afterDelete)
        afterDelete(*this);
    scrolled();
}

void DataSet::emptyDataSet()
{
    checkActive();
    finishPendingEdit();
    if (rows_.empty())
        return;
    // Only the rows held are counted, although the unfetched rows go too.
    changeCount_ += rows_.size();
    // The rows not fetched yet go too.
    takeFirstRows({});
    cursor_ = 0;
    // No afterScroll runs here.
    bof_ = eof_ = true;
    invalidateCalcCache();
    notifyDataChange(nullptr);
}

// --------------------------------------------------------- field writes

void DataSet::writeValue(Field& field, const Value& value)
{
    checkActive();
    const std::size_t index = field.index();
    // During onCalcFields, writes go to calcBuffer_ only, and only for calculated fields, with no
    // notice.
    if (calculating_) {
        if (!field.calculated())
            fail("Field '" + field.displayLabel() + "' cannot be modified");
        calcBuffer_[index] = detail::toFieldValue(field.def(), value);
        return;
    }
    if (field.calculated() || field.readOnly())
        fail("Field '" + field.displayLabel() + "' cannot be modified");
    if (!editing())
        fail("Dataset not in edit or insert mode");

    Value converted = detail::toFieldValue(field.def(), value);
    // The old value is kept so that a failing onValidate can restore it.
    Value previous = std::exchange(editBuffer_[index], std::move(converted));
    invalidateCalcCache();
    if (field.onValidate) {
        try {
            field.onValidate(field);
        } catch (...) {
            // The handler may have posted or cancelled, clearing the buffer, so the old value is
            // restored only if editing continues.
            if (editing() && index < editBuffer_.size())
                editBuffer_[index] = std::move(previous);
            invalidateCalcCache();
            throw;
        }
    }
    // The record counts as modified only once validation has passed.
    modified_ = true;
    notifyDataChange(&field);
}

} // namespace nb
