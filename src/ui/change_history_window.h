#pragma once

#include <QDialog>

namespace nb {
class ChangeHistory;
class UserInterface;
} // namespace nb

namespace nb::ui {

class DataSetGrid;

// "變更紀錄": a document's change log, newest first, in a read-only list
// that looks as the search dialog's does, and a button that closes it.
class ChangeHistoryWindow : public QDialog {
    Q_OBJECT
public:
    ChangeHistoryWindow(ChangeHistory& history, UserInterface& ui, QWidget* parent = nullptr);

    DataSetGrid* grid() const { return grid_; }

private:
    DataSetGrid* grid_ = nullptr;
};

} // namespace nb::ui
