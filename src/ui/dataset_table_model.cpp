/*
 * Presents whichever dataset a data source currently shows as a Qt table, reading each cell by row
 * and field index without moving the dataset's cursor. The model keeps a snapshot of what views
 * were last told: `rows_` (the row count), `columns_`, and `fieldIndexes_` (resolved against the
 * dataset in `resolvedFor_`). `subscribe` takes that snapshot and routes the source's data and
 * state events to `fieldChanged` and `rowsOrCursorChanged`. Those handlers compare the dataset's
 * present shape with the snapshot and either reset the model or emit `dataChanged` in place.
 * `announceCurrentRow` then emits `currentRowChanged` only when the cursor's row differs from the
 * one last announced.
 */
#include "ui/dataset_table_model.h"

#include "data/dataset/dataset.h"
#include "forms/user_interface.h"

#include <QScopedValueRollback>

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace nb::ui {

namespace {

// Every field type other than Text counts as a number, so it is right-aligned.
bool isNumber(const Field& field) { return field.type() != FieldType::Text; }

// Only the field names are compared, in order; titles and widths are ignored, so a changed label
// alone never resets the model.
bool sameFields(const std::vector<GridColumn>& a, const std::vector<GridColumn>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].fieldName != b[i].fieldName)
            return false;
    return true;
}

} // namespace

// `columns_` is filled here, so the `columnsFor` call in `subscribe` hands it back unchanged.
DataSetTableModel::DataSetTableModel(DataSource& source, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), source_(source), automaticColumns_(false), columns_(std::move(columns))
{
    subscribe();
}

// `columns_` starts empty; `subscribe` fills it from the visible fields of the dataset shown now.
DataSetTableModel::DataSetTableModel(DataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source_(source), automaticColumns_(true)
{
    subscribe();
}

// The snapshot is taken before subscribing, so the first event compares against the real state.
// `announcedRow_` starts at the cursor's row, so no `currentRowChanged` fires until the cursor
// moves.
void DataSetTableModel::subscribe()
{
    resolvedFor_ = dataSet();
    columns_ = columnsFor(resolvedFor_);
    fieldIndexes_ = fieldIndexesIn(resolvedFor_, columns_);
    rows_ = datasetRows();
    announcedRow_ = currentRow();
    // A null field means the rows, the record or the cursor changed as a whole; a field means one
    // value of the current record changed.
    dataChange_ = source_.onDataChange([this](Field* field) {
        if (field)
            fieldChanged(field);
        else
            rowsOrCursorChanged();
    });
    stateChange_ = source_.onStateChange([this] { rowsOrCursorChanged(); });
}

DataSet* DataSetTableModel::dataSet() const { return source_.dataSet(); }

int DataSetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int DataSetTableModel::columnOf(const std::string& fieldName) const
{
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].fieldName == fieldName)
            return static_cast<int>(c);
    return -1;
}

// The cached indexes belong to `resolvedFor_`. If the source now shows another dataset that the
// model has not yet caught up with, no field is returned instead of a wrong one. A column whose
// field the dataset lacks (index -1) also returns nullptr.
Field* DataSetTableModel::fieldAt(int column) const
{
    const DataSet* ds = dataSet();
    if (!ds || ds != resolvedFor_ || column < 0 || column >= columnCount())
        return nullptr;
    const int index = fieldIndexes_[static_cast<std::size_t>(column)];
    return index < 0 ? nullptr : &ds->field(static_cast<std::size_t>(index));
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes and those outside `rowCount` and `columnCount`.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const DataSet* ds = dataSet();
    const Field* field = fieldAt(index.column());
    // A view may paint between a change of the rows and its notification
    // (controls suspended while a rule walks the set): read nothing then.
    if (!ds || !field || !ds->active() || static_cast<std::size_t>(index.row()) >= ds->loadedRecordCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(ds->textAt(row, field->index()));
    case Qt::TextAlignmentRole:
        return isNumber(*field) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // `rowLock_` is asked anew for every cell and role. An empty answer means the row is not
        // locked.
        if (!rowLock_ || rowLock_(row).empty())
            return {};
        return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    case Qt::ToolTipRole:
        if (!rowLock_)
            return {};
        if (const std::string why = rowLock_(row); !why.empty())
            return QString::fromStdString(why);
        return {};
    // Lets a delegate such as the mark column's ask about the lock without reading the tooltip.
    case RowLockedRole:
        return rowLock_ && !rowLock_(row).empty();
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section >= columnCount())
            return {};
        // Automatic columns read the label live, so `refreshTitles` shows relabelled fields; fixed
        // columns keep their stored title.
        if (automaticColumns_)
            if (const Field* field = fieldAt(section))
                return QString::fromStdString(field->displayLabel());
        return column(section).title;
    }
    // The record indicator: an arrow at the cursor, a mark while it is edited.
    if (section >= rows_ || section != currentRow())
        return QString();
    switch (source_.state()) {
    case DataSetState::Edit: return QStringLiteral("I");
    case DataSetState::Insert: return QStringLiteral("*");
    default: return QStringLiteral("▶");
    }
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// After the dataset switches, and until the reset, nothing is offered, because `rows_` still
// counts the old dataset.
bool DataSetTableModel::canFetchMore(const QModelIndex& parent) const
{
    const DataSet* ds = dataSet();
    if (parent.isValid() || !ds || !ds->active() || ds != resolvedFor_)
        return false;
    return datasetRows() > rows_ || (!ds->allRowsFetched() && !fetchFailed_);
}

void DataSetTableModel::fetchMore(const QModelIndex& parent)
{
    // A listener of the insertion below may ask again before it is over.
    if (fetching_ || !canFetchMore(parent))
        return;
    // Restores `fetching_` to false on every way out, the early returns included.
    const QScopedValueRollback fetching(fetching_, true);
    // A packet is fetched only when the dataset holds no loaded rows beyond those already shown.
    if (datasetRows() <= rows_) {
        DataSet* ds = dataSet();
        // Called by the view, where an exception must not go.
        try {
            ds->fetchNextPacket();
        } catch (const std::exception& e) {
            // Stops `canFetchMore` from offering again, so a view resting at the end does not
            // retry on every scroll. `rowsOrCursorChanged` clears it.
            fetchFailed_ = true;
            if (ui_)
                ui_->showError(e.what());
        } catch (...) {
            fetchFailed_ = true;
        }
    }
    // The packet may have brought no rows, or the fetch may have failed; either way, nothing is
    // inserted.
    const int rows = datasetRows();
    if (rows <= rows_)
        return;
    // The new rows come after the last one shown: the view keeps its place.
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
}

int DataSetTableModel::datasetRows() const
{
    const DataSet* ds = dataSet();
    return ds && ds->active() ? static_cast<int>(ds->loadedRecordCount()) : 0;
}

int DataSetTableModel::currentRow() const
{
    const DataSet* ds = dataSet();
    if (!ds || !ds->active() || ds->loadedRecordCount() == 0)
        return -1;
    return static_cast<int>(ds->currentRow());
}

// The cursor moves relatively. With the cursor on row 3, a request for row 7 calls `moveBy(4)`.
// Rows out of range, or the current row itself, do nothing.
void DataSetTableModel::moveToRow(int row)
{
    DataSet* ds = dataSet();
    const int current = currentRow();
    if (!ds || current < 0 || row < 0 || row >= datasetRows() || row == current)
        return;
    ds->moveBy(row - current);
}

void DataSetTableModel::refreshTitles()
{
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

std::vector<GridColumn> DataSetTableModel::columnsFor(const DataSet* ds) const
{
    if (!automaticColumns_)
        return columns_;
    std::vector<GridColumn> columns;
    if (ds)
        for (const Field* field : ds->fields())
            if (field->visible())
                columns.push_back({field->name(), QString::fromStdString(field->displayLabel()), 0});
    return columns;
}

std::vector<int> DataSetTableModel::fieldIndexesIn(const DataSet* ds, const std::vector<GridColumn>& columns) const
{
    // -1 marks a column whose field the dataset lacks; `fieldAt` then yields nullptr and the cell
    // shows nothing.
    std::vector<int> indexes(columns.size(), -1);
    if (ds)
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (const Field* field = ds->findField(columns[c].fieldName))
                indexes[c] = static_cast<int>(field->index());
    return indexes;
}

void DataSetTableModel::rowsOrCursorChanged()
{
    // Any change to the rows allows another fetch after a failure.
    fetchFailed_ = false;
    const DataSet* ds = dataSet();
    const int rows = datasetRows();
    std::vector<GridColumn> columns = columnsFor(ds);
    std::vector<int> indexes = fieldIndexesIn(ds, columns);
    // A different row count, dataset, field positions or column names needs a reset. Otherwise
    // only the values or the cursor's indicator can have changed, so every cell and every vertical
    // header is repainted in place.
    if (rows != rows_ || ds != resolvedFor_ || indexes != fieldIndexes_ || !sameFields(columns, columns_)) {
        beginResetModel();
        columns_ = std::move(columns);
        fieldIndexes_ = std::move(indexes);
        resolvedFor_ = ds;
        rows_ = rows;
        endResetModel();
        // Views lose their current index in a reset: tell them again.
        announcedRow_ = -2;
    } else if (rows_ > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
    announceCurrentRow();
}

void DataSetTableModel::fieldChanged(Field* field)
{
    // Events from a field of another dataset are ignored.
    if (&field->dataSet() != dataSet())
        return;
    // A changed row count, for example after an insert, needs the full comparison.
    if (datasetRows() != rows_) {
        rowsOrCursorChanged();
        return;
    }
    // A field's value belongs to the record under the cursor, so only that row is repainted.
    const int row = currentRow();
    if (row >= 0 && row < rows_)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetTableModel::announceCurrentRow()
{
    const int row = currentRow();
    // Repeated events for the same row emit nothing.
    if (row == announcedRow_)
        return;
    announcedRow_ = row;
    Q_EMIT currentRowChanged(row);
}

} // namespace nb::ui
