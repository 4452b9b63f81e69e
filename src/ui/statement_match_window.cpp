/*
 * Shows a StatementReview in a dialog. StatementMatchModel exposes the review's rows as a
 * read-only table whose chosen column carries check marks. StatementMatchWindow puts that model in
 * a table view with a label for the file, an optional account confirmation box, a summary line and
 * two buttons. Every change goes through the review: clicks on the chosen column and the space bar
 * call toggle, the box calls setAccountConfirmed, and the buttons and any rejection call the
 * review's own handlers. After each toggle the summary is rebuilt from review.summary(), and the
 * tick button's enabled state follows mayTick.
 */
#include "ui/statement_match_window.h"

#include "notebatch/statement_review.h"
#include "ui/window_font.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace nb::ui {

namespace {

using statement::MatchKind;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Rows that will not be ticked stand out by colour.
QVariant backgroundOf(MatchKind kind)
{
    switch (kind) {
    case MatchKind::Returned: return QColor(255, 214, 214);
    case MatchKind::OtherDocument: return QColor(225, 225, 225);
    case MatchKind::None:
    case MatchKind::LumpAmbiguous: return QColor(255, 246, 200);
    case MatchKind::NumberOnly:
    case MatchKind::OtherCurrency:
    case MatchKind::Ambiguous:
    case MatchKind::Lump: return QColor(222, 235, 255);
    // Kinds not listed get no background role, leaving the view's default colour.
    default: return {};
    }
}

// Widths in column order. The constructor reads ColumnCount entries, so the column count must not
// exceed these nine.
constexpr int kColumnWidths[] = {40, 110, 110, 80, 150, 110, 170, 80, 100};

} // namespace

StatementMatchModel::StatementMatchModel(StatementReview& review, QObject* parent)
    : QAbstractTableModel(parent), review_(review)
{
}

// A flat table: only the invisible root has rows. The review's size_t count is narrowed to int.
int StatementMatchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(review_.rowCount());
}

int StatementMatchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : StatementReview::ColumnCount;
}

// Row and column convert straight to review indices; the only guard is the index being valid.
QVariant StatementMatchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<StatementReview::Column>(index.column());
    switch (role) {
    // The chosen column never shows text, only a mark. On an entry's second row, every column up
    // to ValueDate is blank while the later note columns still show.
    case Qt::DisplayRole:
        // An entry's own columns are written once, on the first of its rows.
        if (column == StatementReview::Chosen
            || (!review_.firstOfEntry(row) && column <= StatementReview::ValueDate))
            return {};
        return qs(review_.text(row, column));
    // Rows that are not choosable return no check state, so the view draws no box for them.
    case Qt::CheckStateRole:
        if (column == StatementReview::Chosen && review_.choosable(row))
            return review_.chosen(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Money columns are right-aligned.
        if (column == StatementReview::Amount || column == StatementReview::NoteAmount)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole: return backgroundOf(review_.kind(row));
    // Every cell of a row shows, as its tooltip, the origin of that row's entry.
    case Qt::ToolTipRole: return QStringLiteral("入帳檔 ") + qs(review_.entry(row).origin);
    default: return {};
    }
}

QVariant StatementMatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles keep the base class's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return qs(StatementReview::columnTitle(static_cast<StatementReview::Column>(section)));
}

// Out-of-range rows are ignored, including -1 from an invalid current index, and so are rows that
// are not choosable.
void StatementMatchModel::toggle(int row)
{
    if (row < 0 || row >= rowCount() || !review_.choosable(static_cast<std::size_t>(row)))
        return;
    review_.toggle(static_cast<std::size_t>(row));
    // Choosing a note leaves others of its entry, and the same note where
    // another entry had it: the whole column is repainted.
    Q_EMIT dataChanged(index(0, StatementReview::Chosen), index(rowCount() - 1, StatementReview::Chosen),
                     {Qt::CheckStateRole});
}

StatementMatchWindow::StatementMatchWindow(StatementReview& review, QWidget* parent)
    : QDialog(parent), review_(review)
{
    setObjectName(QStringLiteral("FormStatementMatch"));
    setWindowTitle(QStringLiteral("依銀行入帳檔勾選"));
    setFont(windowFont());
    resize(980, 520);

    const auto& bankFile = review_.statement();
    QString account;
    // Account names are joined with "、". With none, the label omits the account part.
    for (const auto& name : bankFile.accounts)
        account += (account.isEmpty() ? QString() : QStringLiteral("、")) + qs(name);
    auto* source = new QLabel(QStringLiteral("銀行入帳檔：%1%2")
                                  .arg(qs(bankFile.fileName),
                                       account.isEmpty() ? QString() : QStringLiteral("　帳號：") + account),
                              this);
    source->setObjectName(QStringLiteral("lblStatementFile"));

    // A file that names no account: the clerk says whose it is before 勾選.
    QCheckBox* confirmAccount = nullptr;
    // The box appears only when the review names an account to confirm. Its state reaches the tick
    // button only through mayTick.
    if (!review_.accountToConfirm().empty()) {
        confirmAccount = new QCheckBox(
            QStringLiteral("此檔未載明帳號，確認這是兌現帳戶 %1的銀行入帳檔").arg(qs(review_.accountToConfirm())), this);
        confirmAccount->setObjectName(QStringLiteral("chkAccountConfirmed"));
    }

    model_ = new StatementMatchModel(review_, this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("grdStatementMatch"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < StatementReview::ColumnCount; ++column)
        table_->setColumnWidth(column, kColumnWidths[column]);
    table_->installEventFilter(this);
    // Clicks elsewhere in a row only select it; only the chosen column toggles.
    connect(table_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != StatementReview::Chosen)
            return;
        model_->toggle(index.row());
        showSummary();
    });

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblSummary"));

    auto* tick = new QPushButton(QStringLiteral("勾選"), this);
    tick->setObjectName(QStringLiteral("btnTickMatched"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in the table confirms nothing: the clerk presses 勾選 itself.
    for (QPushButton* button : {tick, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The review's own tick handler runs first, then accept closes the dialog without emitting
    // rejected.
    connect(tick, &QPushButton::clicked, this, [this] {
        review_.btnTickMatchedClick();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The initial state; it changes only through the confirmation box.
    tick->setEnabled(review_.mayTick());
    if (confirmAccount)
        connect(confirmAccount, &QCheckBox::toggled, this, [this, tick](bool confirmed) {
            review_.setAccountConfirmed(confirmed);
            tick->setEnabled(review_.mayTick());
        });
    // rejected follows the cancel button, Esc and the title-bar close alike, so btnCancelClick
    // runs for each of them.
    connect(this, &QDialog::rejected, this, [this] { review_.btnCancelClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    buttons->addWidget(tick);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(source);
    if (confirmAccount)
        layout->addWidget(confirmAccount);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    showSummary();
    // Putting the current cell on row 0's chosen column lets the space bar toggle at once. With no
    // rows, the current index stays invalid and toggle ignores it.
    if (model_->rowCount() > 0)
        table_->setCurrentIndex(model_->index(0, StatementReview::Chosen));
    table_->setFocus();
}

// Space toggles the current row. Returning true keeps the key from the view's own handling.
bool StatementMatchWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress
        && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Space) {
        model_->toggle(table_->currentIndex().row());
        showSummary();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The summary text comes wholly from the review.
void StatementMatchWindow::showSummary() { summary_->setText(qs(review_.summary())); }

} // namespace nb::ui
