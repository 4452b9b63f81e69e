#pragma once

#include "data/dataset/bookmark.h"
#include "data/dataset/data_error.h"
#include "data/dataset/dataset_state.h"
#include "data/dataset/field.h"
#include "data/dataset/provider.h"
#include "data/dataset/row_store.h"
#include "data/value.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

class DataSource;

// An in-memory record set filled from a provider, browsed through a cursor,
// edited one record at a time, never written back: changes stay in memory and
// in a change log. Every error is a DataError whose text starts with the
// dataset's name; an exception thrown by an event handler (a rule's
// SilentAbort included) propagates unchanged, and the dataset is left as it
// was before the failing step.
class DataSet {
public:
    using Event = std::function<void(DataSet&)>;

    explicit DataSet(std::string name, std::vector<FieldDef> fieldDefs = {});
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const std::string& name() const { return name_; }

    // --- Fields (added while closed) ---
    Field& addField(FieldDef def);
    std::size_t fieldCount() const { return fieldList_.size(); }
    const std::vector<Field*>& fields() const { return fieldList_; }
    Field& field(std::size_t index) const { return *fields_.at(index); }
    // Names compare without regard to case.
    Field* findField(std::string_view name) const;
    Field& fieldByName(std::string_view name) const; // DataError "Field 'X' not found"

    // --- Source ---
    void setProvider(Provider* provider) { provider_ = provider; }
    Provider* provider() const { return provider_; }
    void setCommandText(std::string text) { commandText_ = std::move(text); }
    const std::string& commandText() const { return commandText_; }
    // Bound values of the command text, handed to the provider with it.
    void setParam(const std::string& name, Value value);
    void clearParams() { params_.clear(); }
    const std::vector<ProviderParam>& params() const { return params_; }

    // Fetching in packets: the rows come as keyset windows over a unique,
    // indexed key of one table, in key order, and the command text is not
    // used. The first `packetRows` rows come when the set opens, more when
    // the cursor or a view reaches the end of what is held, the rest when an
    // operation needs every row; 0 fetches every row at open. Set while closed.
    struct Packets {
        std::string table;
        std::string keyField;
        std::size_t packetRows = 0;
    };
    void setPackets(Packets packets);
    // Every row of the source is held; always so for a set not in packets.
    bool allRowsFetched() const { return allFetched_; }
    // Fetches the next packet, for a view scrolled to the end of what is
    // held; true when rows came. No data change goes out: the rows, the
    // cursor and the record held are as they were, and the view that asked
    // shows the new rows itself.
    bool fetchNextPacket();
    // Fetches every row not held yet, in one statement; views hear of them
    // as a data change.
    void fetchAll();

    // Reads the rows of the command text, or the first packet. Columns meet
    // non-calculated fields by name without regard to case; other columns
    // are ignored, fields without a column read null. Cursor on the first
    // row, bof set; afterOpen runs, then afterScroll when there are rows. A
    // failed fetch leaves the set closed.
    void open();
    // Opens with no rows and no provider (sets built in memory).
    void createDataSet();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    // Refetches the rows up to the cursor's and returns to the same row
    // position (clamped); refused while the change log holds anything. A set
    // in packets returns to the record of the same key instead or, where the
    // source no longer holds it, to the next one in key order (else the
    // last). No scroll event; bof and eof stay only where they still hold;
    // afterRefresh runs.
    void refresh();
    // Reads the current record alone again, with a command text that selects
    // just that record (its key bound in params); browse state only. A
    // record the source no longer holds leaves the set, unlogged, and
    // afterScroll runs for the one that becomes current. False then.
    bool refreshRecord(const std::string& commandText, const std::vector<ProviderParam>& params);
    // The changes logged so far were written to the source by other means:
    // they no longer keep refresh from reading it again.
    void mergeChangeLog() { changeCount_ = 0; }
    // Adds a row after the last one (a set in packets fetches the rest
    // first) as if the source had delivered it: no events, not logged, the
    // cursor stays. Values in field order; calculated fields' entries are
    // ignored, missing ones are null.
    void appendRecord(const std::vector<Value>& values);
    // The same for many rows, with one change notice at the end.
    void appendRecords(std::span<const std::vector<Value>> rows);

    // --- State ---
    DataSetState state() const { return calculating_ ? DataSetState::CalcFields : state_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // A field has been written since edit began, or since onNewRecord set
    // the defaults of a new record: a record holding only its defaults counts
    // as unchanged, and moving away from it discards it.
    bool modified() const { return modified_; }
    // Inserts, modifications and deletions posted since the set opened.
    std::size_t changeCount() const { return changeCount_; }

    // --- Navigation ---
    void first();
    void prior();
    void next();
    void last();
    // Moves by n records (negative: backwards), stopping at either end,
    // which then sets bof or eof.
    void moveBy(int n);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool isEmpty() const { return rows_.empty(); }
    // Every row, a record being inserted included until it is cancelled. A
    // count needs them all: a set in packets fetches the rest first.
    std::size_t recordCount() const;
    // The rows held in memory, which views show without fetching more.
    std::size_t loadedRecordCount() const { return rows_.size(); }
    // 1-based position of the current record; during onCalcFields the
    // position of the record being calculated; 0 when there is no record.
    int recNo() const;
    // 0-based index of the cursor's row (0 when empty).
    std::size_t currentRow() const { return cursor_; }

    // --- Editing ---
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    // The navigator's Delete.
    void remove();
    // Removes every row; a pending edit is finished first.
    void emptyDataSet();

    // Exact comparison of the whole value (text case-sensitive). Finishes a
    // pending edit first. Not found: cursor and state unchanged.
    bool locate(std::string_view fieldName, const Value& value);

    // --- Bookmarks ---
    Bookmark getBookmark() const;
    bool bookmarkValid(const Bookmark& bookmark) const;
    void gotoBookmark(const Bookmark& bookmark); // DataError when not valid

    // --- Controls ---
    // Nesting: data sources hear nothing until the last enable, which sends
    // one data change.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

    // --- Reading rows without moving the cursor (for views) ---
    // The row being edited reads from its edit buffer; calculated fields are
    // computed for the row asked for and kept until the data changes. Out of
    // range, or closed: null.
    Value valueAt(std::size_t row, std::size_t fieldIndex) const;
    std::string textAt(std::size_t row, std::size_t fieldIndex) const;

    // --- Events ---
    // Fills the defaults of a new record; a throw abandons the record.
    Event onNewRecord;
    Event beforePost;
    Event afterPost;
    Event beforeDelete;
    // After a record was removed, before afterScroll.
    Event afterDelete;
    // After a cancel discarded an edit or a new record (after afterScroll
    // for a new record).
    Event afterCancel;
    Event afterRefresh;
    Event afterScroll;
    Event afterOpen;
    // May write calculated fields only; recNo() is the calculated record's.
    Event onCalcFields;

private:
    friend class Field;
    friend class DataSource;

    // On behalf of Field.
    Value currentValue(std::size_t fieldIndex) const;
    void writeValue(Field& field, const Value& value);

    void attachSource(DataSource* source);
    void detachSource(DataSource* source);
    template <typename Notify> void forEachSource(Notify notify);
    void notifyStateChange();
    void notifyDataChange(Field* field);

    [[noreturn]] void fail(const std::string& text) const;
    void checkActive() const;
    void checkCanModify() const;
    bool editing() const;
    std::vector<FieldDef> fieldDefs() const;

    // What a fetch from the first row brought: the rows, whether they are
    // all the source has, and the key of the last one.
    struct FirstRows {
        detail::RowSet set;
        bool complete = true;
        Value lastKey;
    };
    FirstRows fetchFirstRows(std::size_t atLeast);
    void takeFirstRows(FirstRows fetched);
    void startBrowsing(FirstRows fetched);
    std::size_t appendWindow(const Value& through, std::size_t limit);
    bool fetchUntil(std::size_t rowCount);
    bool fetchRest();
    bool fetchThroughKey(const Field& field, const Value& wanted);
    // The first row held whose key is not below `key`; else the last.
    std::size_t rowAtOrAfterKey(const Value& key) const;
    void rememberPostedKey(const Value& keyBefore);
    Value keyOf(const detail::PackedRow& row) const;
    void finishPendingEdit();
    void startNewRecord(std::size_t position);
    void dropNewRecord();
    void setState(DataSetState state);
    void scrolled();
    void runAfterScroll();
    bool storedEquals(std::size_t row, std::size_t slot, const Value& wanted) const;
    std::optional<std::size_t> rowOfId(std::uint32_t id) const;
    Value calculatedValue(std::size_t row, std::size_t fieldIndex) const;
    void invalidateCalcCache() const;

    std::string name_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Field*> fieldList_;
    detail::RowLayout layout_;

    Provider* provider_ = nullptr;
    std::string commandText_;
    std::vector<ProviderParam> params_;
    std::optional<Packets> packets_;
    std::size_t keySlot_ = detail::RowLayout::npos;
    bool allFetched_ = true;
    // Where the next packet starts: the key of the last row fetched.
    Value lastFetchedKey_;
    // Keys this set posted while rows after them were still unread: a packet
    // that brings one of them again is bringing the stored copy of a row
    // held already.
    std::vector<Value> postedKeys_;

    DataSetState state_ = DataSetState::Inactive;
    bool readOnly_ = false;
    detail::RowArena arena_;
    std::vector<detail::PackedRow> rows_; // in arena_; the inserting row is an empty stand-in
    std::size_t cursor_ = 0;
    bool bof_ = false;
    bool eof_ = false;
    std::uint32_t nextRowId_ = 1;
    std::uint32_t pendingRowId_ = 0;

    std::vector<Value> editBuffer_; // by field, while editing or inserting
    bool modified_ = false;
    std::size_t cursorBeforeInsert_ = 0; // where a cancelled insert returns to
    std::size_t changeCount_ = 0;

    // Calculated values of one row, recomputed when the row or any data changes.
    mutable std::vector<Value> calcBuffer_;
    mutable std::size_t calcRow_ = 0;
    mutable bool calcValid_ = false;
    mutable bool calculating_ = false;

    int controlsDisabled_ = 0;
    DataSetState stateWhenDisabled_ = DataSetState::Inactive;
    std::vector<DataSource*> sources_;
};

// Keeps a dataset's controls disabled for a scope, so a loop over its rows
// repaints nothing and one data change goes out at the end. A listener's
// error from that last notification propagates, unless the scope is being
// left by another exception already.
class ControlsDisabledScope {
public:
    explicit ControlsDisabledScope(DataSet& dataSet)
        : dataSet_(dataSet), exceptionsAtStart_(std::uncaught_exceptions())
    {
        dataSet_.disableControls();
    }
    ~ControlsDisabledScope() noexcept(false)
    {
        if (std::uncaught_exceptions() == exceptionsAtStart_) {
            dataSet_.enableControls();
            return;
        }
        try {
            dataSet_.enableControls();
        } catch (...) {
            // The exception already on its way is the one to report.
        }
    }
    ControlsDisabledScope(const ControlsDisabledScope&) = delete;
    ControlsDisabledScope& operator=(const ControlsDisabledScope&) = delete;

private:
    DataSet& dataSet_;
    int exceptionsAtStart_;
};

} // namespace nb
