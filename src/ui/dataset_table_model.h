#pragma once

#include "data/dataset/data_source.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace nb {
class DataSet;
class Field;
class UserInterface;
} // namespace nb

namespace nb::ui {

// One column of a grid over a dataset.
struct GridColumn {
    std::string fieldName;
    QString title;
    // In pixels; 0 takes the width from the field's display width.
    int width = 0;
};

// A table over whatever dataset a data source shows. Rows are read without
// moving the dataset's cursor; the dataset's events become model signals.
// The row under the cursor is the model's current row: views follow it
// through currentRowChanged and move the cursor with moveToRow.
class DataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Fixed columns, whatever dataset the source shows.
    DataSetTableModel(DataSource& source, std::vector<GridColumn> columns, QObject* parent = nullptr);
    // One column per visible field of the dataset shown, titled with the
    // field's display label.
    explicit DataSetTableModel(DataSource& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A view scrolled to the last row shown asks for more: the rows the
    // dataset holds beyond those, else its next packet.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Where a packet cannot be fetched, the error box says why; no further
    // packet is offered until the dataset's rows change.
    void reportErrorsTo(UserInterface& ui) { ui_ = &ui; }

    const GridColumn& column(int column) const { return columns_.at(static_cast<std::size_t>(column)); }
    // The column showing that field, or -1.
    int columnOf(const std::string& fieldName) const;
    // The field a column shows in the current dataset, or nullptr.
    Field* fieldAt(int column) const;
    DataSet* dataSet() const;

    // The cursor's row, or -1 when the dataset has none.
    int currentRow() const;
    // Moves the dataset's cursor; its rules may refuse by throwing, which
    // the caller reports.
    void moveToRow(int row);
    // Display labels were changed behind the model's back.
    void refreshTitles();

    // Says of a row why a rule keeps it from being changed, or nothing for
    // a row that may be. Such a row is drawn greyed, with why as its tooltip,
    // and its cells answer true to RowLockedRole.
    using RowLock = std::function<std::string(std::size_t row)>;
    void setRowLock(RowLock why) { rowLock_ = std::move(why); }
    static constexpr int RowLockedRole = Qt::UserRole + 1;

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    void subscribe();
    void rowsOrCursorChanged();
    void fieldChanged(Field* field);
    std::vector<GridColumn> columnsFor(const DataSet* ds) const;
    std::vector<int> fieldIndexesIn(const DataSet* ds, const std::vector<GridColumn>& columns) const;
    int datasetRows() const;
    void announceCurrentRow();

    DataSource& source_;
    const bool automaticColumns_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndexes_;
    const DataSet* resolvedFor_ = nullptr;
    int rows_ = 0;
    int announcedRow_ = -1;
    UserInterface* ui_ = nullptr;
    bool fetchFailed_ = false;
    bool fetching_ = false;
    Subscription dataChange_;
    Subscription stateChange_;
    RowLock rowLock_;
};

} // namespace nb::ui
