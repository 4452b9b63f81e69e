/*
 * Builds a dialog listing a ChangeHistory's records in a read-only DataSetGrid with five fixed
 * columns and the list look of showAsList, under which sit a record count and a button that closes
 * the dialog.
 */
#include "ui/change_history_window.h"

#include "notebatch/change_history.h"
#include "ui/dataset_grid.h"
#include "ui/dataset_table_model.h"
#include "ui/window_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nb::ui {

ChangeHistoryWindow::ChangeHistoryWindow(ChangeHistory& history, UserInterface& ui, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmChangeHistory"));
    setWindowTitle(QString::fromStdString(history.caption()));
    setFont(windowFont());
    resize(860, 420);

    // The widths are in pixels and positive, so applyColumnWidths uses them rather than measuring
    // the fields.
    auto* model = new DataSetTableModel(history.DS_History,
                                        {
                                            {"LOGGED_AT", QStringLiteral("時間"), 150},
                                            {"ENGINE_USER", QStringLiteral("資料庫使用者"), 100},
                                            {"SUITE_USER", QStringLiteral("系統使用者"), 80},
                                            {"CLIENT_ADDRESS", QStringLiteral("來源位址"), 110},
                                            {"WHAT", QStringLiteral("變更內容"), 400},
                                        },
                                        this);
    grid_ = new DataSetGrid(*model, ui, {}, this);
    grid_->setObjectName(QStringLiteral("DBGridHistory"));
    showAsList(*grid_);

    // The count is read once when the dialog is built and is not updated afterwards.
    auto* count = new QLabel(QStringLiteral("共 %1 筆，最新的在最上面").arg(history.CDS_History.recordCount()), this);
    count->setObjectName(QStringLiteral("LabelCount"));
    auto* close = new QPushButton(QStringLiteral("關閉"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // As the default button, it is also clicked by Enter, and closes the dialog by accepting it.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
}

} // namespace nb::ui
