/*
 * Shows a DataSetTableModel as a read-only table whose current cell follows the dataset's cursor
 * and whose moves by the user ask the dataset to move. followCursor sets the view's current index
 * under the following_ flag, so currentChanged does not echo the move back; currentChanged calls
 * moveToRow inside runGuarded and, if the dataset stays where it was, queues a jump back. When a
 * mark field is given, Tab, Shift+Tab and Enter step along that column row by row. showAsList
 * restyles any table view as a plain striped list.
 */
#include "ui/dataset_grid.h"

#include "data/dataset/dataset.h"
#include "forms/handler_guard.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>

#include <algorithm>

namespace nb::ui {

namespace {
constexpr int kRowHeight = 20;
}

DataSetGrid::DataSetGrid(DataSetTableModel& model, UserInterface& ui, std::string markField, QWidget* parent)
    : QTableView(parent), model_(model), ui_(ui), markField_(std::move(markField))
{
    setModel(&model_);
    // Errors that the model raises are reported to the user through ui_.
    model_.reportErrorsTo(ui_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(10);
    applyColumnWidths();
    connect(&model_, &DataSetTableModel::currentRowChanged, this, &DataSetGrid::followCursor);
    // A reset may change the columns and the cursor, so both the widths and the current cell are
    // applied again.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        followCursor(model_.currentRow());
    });
    followCursor(model_.currentRow());
}

int DataSetGrid::markColumn() const { return model_.columnOf(markField_); }

void DataSetGrid::applyColumnWidths()
{
    for (int c = 0; c < model_.columnCount(); ++c) {
        int width = model_.column(c).width;
        if (width <= 0) {
            const Field* field = model_.fieldAt(c);
            // A column without a given width gets the display width of its field in digit widths,
            // plus 4 pixels; for 8 characters, that is the width of "00000000" plus 4.
            const int characters = field ? field->displayWidth() : 10;
            width = fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))) + 4;
        }
        setColumnWidth(c, width);
    }
}

void DataSetGrid::followCursor(int row)
{
    following_ = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else {
        // Keeps the column the user was in; otherwise it takes the mark column, or column 0 when
        // there is no mark (max turns -1 into 0).
        const int column = currentIndex().isValid() ? currentIndex().column() : std::max(markColumn(), 0);
        setCurrentIndex(model_.index(row, column));
        scrollTo(currentIndex());
    }
    following_ = false;
}

void DataSetGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid() || current.row() == model_.currentRow())
        return;
    runGuarded(ui_, [&] { model_.moveToRow(current.row()); });
    // Where the dataset refused to move, the grid goes back to its cursor.
    if (model_.currentRow() != current.row())
        QMetaObject::invokeMethod(this, [this] { followCursor(model_.currentRow()); }, Qt::QueuedConnection);
}

void DataSetGrid::stepToMark(int rows)
{
    if (model_.rowCount() == 0)
        return;
    // Worked example: with no current cell the row counts as 0, so stepping by -1 clamps to row 0,
    // and stepping by +1 past the last row stays on the last row.
    const int row = std::clamp(std::max(currentIndex().row(), 0) + rows, 0, model_.rowCount() - 1);
    setCurrentIndex(model_.index(row, markColumn()));
}

bool DataSetGrid::focusNextPrevChild(bool next)
{
    // The mark is the grid's only tab stop: Tab and Shift+Tab walk the marks
    // line by line and stay in the grid at its first and last line.
    if (markColumn() < 0 || !hasFocus())
        return QTableView::focusNextPrevChild(next);
    stepToMark(next ? 1 : -1);
    return true;
}

void DataSetGrid::keyPressEvent(QKeyEvent* event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab leaves the grid, as it leaves any control that keeps Tab.
        QTableView::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // Enter steps to the next mark and then still reaches the table view's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && markColumn() >= 0)
        stepToMark(1);
    // Ctrl+End goes to the last of every row, not of those fetched so far.
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier) && model_.dataSet()
        && model_.dataSet()->active())
        runGuarded(ui_, [&] { model_.dataSet()->fetchAll(); });
    QTableView::keyPressEvent(event);
}

void DataSetGrid::wheelEvent(QWheelEvent* event)
{
    // The suite's grid does not scroll with the mouse wheel.
    event->ignore();
}

void showAsList(QTableView& grid)
{
    // Grid lines are hidden, and every other row is tinted yellow by the alternate base colour.
    grid.setShowGrid(false);
    grid.setAlternatingRowColors(true);
    QPalette palette = grid.palette();
    palette.setColor(QPalette::AlternateBase, QColor(255, 255, 128));
    grid.setPalette(palette);
    grid.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace nb::ui
