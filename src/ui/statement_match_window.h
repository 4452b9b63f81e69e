#pragma once

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace nb {
class StatementReview;
}

namespace nb::ui {

// The rows of a StatementReview, its chosen column shown as check marks.
class StatementMatchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StatementMatchModel(StatementReview& review, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Chooses or leaves the row's note; the rows of its entry are repainted.
    void toggle(int row);

private:
    StatementReview& review_;
};

// "依銀行入帳檔勾選" (FormStatementMatch): the bank's entries beside the notes
// they matched, in the table grdStatementMatch. A click on the mark column,
// or the space bar, chooses or leaves a note; "勾選" (btnTickMatched)
// confirms, "取消" (btnCancel), Esc or closing changes nothing. For a file
// that names no account, a check box above the table (chkAccountConfirmed)
// must first say it is the document's account's.
class StatementMatchWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatementMatchWindow(StatementReview& review, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSummary();

    StatementReview& review_;
    StatementMatchModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* summary_ = nullptr;
};

} // namespace nb::ui
