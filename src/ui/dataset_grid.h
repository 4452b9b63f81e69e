#pragma once

#include "ui/dataset_table_model.h"

#include <QTableView>

#include <string>

namespace nb {
class UserInterface;
}

namespace nb::ui {

// A read-only grid over a dataset: its current cell follows the dataset's
// cursor and a click on another row moves the cursor. With a mark field,
// Enter goes to the mark column of the next row, staying on the last row.
class DataSetGrid : public QTableView {
    Q_OBJECT
public:
    DataSetGrid(DataSetTableModel& model, UserInterface& ui, std::string markField = {}, QWidget* parent = nullptr);

    DataSetTableModel& gridModel() const { return model_; }
    int markColumn() const;
    // Sets each column's width: the stated pixels, else the field's display
    // width in characters of the grid's font.
    void applyColumnWidths();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void followCursor(int row);

    DataSetTableModel& model_;
    UserInterface& ui_;
    std::string markField_;
    bool following_ = false;
};

} // namespace nb::ui
