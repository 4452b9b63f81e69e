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
// Enter and Tab go to the mark of the next row, Shift+Tab to the mark of the
// previous one, staying in the grid at either end; Ctrl+Tab leaves it.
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
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void followCursor(int row);
    void stepToMark(int rows);

    DataSetTableModel& model_;
    UserInterface& ui_;
    std::string markField_;
    bool following_ = false;
};

// The look of the dialogs' result lists: no cell lines, every other row
// light yellow, titles to the left.
void showAsList(QTableView& grid);

} // namespace nb::ui
