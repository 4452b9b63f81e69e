#pragma once

#include "data/dataset/data_source.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace nb {
class SearchDialog;
class UserInterface;
} // namespace nb

namespace nb::ui {

class DataSetGrid;
class DataSetTableModel;

// The record search "資料查詢擷取" over a SearchDialog: the field choice, the
// search text, the match mode, the search and reset buttons, record
// buttons, the result grid and OK / Cancel. The controls' contents are the
// dialog logic's; every event hands them over before and takes them back
// after its handler.
class SearchDialogWindow : public QDialog {
    Q_OBJECT
public:
    SearchDialogWindow(SearchDialog& dialog, UserInterface& ui, QWidget* parent = nullptr);
    ~SearchDialogWindow() override;

    DataSetGrid* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void build();
    // Runs one of the dialog's handlers with the controls' contents.
    void handle(void (SearchDialog::*handler)());
    void closeWith(void (SearchDialog::*handler)());
    void takeFromControls();
    void showInControls();
    void updateRecordButtons();

    SearchDialog& dialog_;
    UserInterface& ui_;
    QComboBox* fieldChoice_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QButtonGroup* matchMode_ = nullptr;
    QWidget* matchModeGroup_ = nullptr;
    DataSetTableModel* model_ = nullptr;
    DataSetGrid* grid_ = nullptr;
    QToolButton* recordButtons_[4] = {};
    DataSource noSource_;
    Subscription sourceChange_;
    bool activated_ = false;
    bool closing_ = false;
};

} // namespace nb::ui
