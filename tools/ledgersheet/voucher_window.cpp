/*
 * Builds the read-only voucher dialog: captioned header fields in a grid, the voucher's lines in a
 * table below, and a close button. The helpers make read-only line edits and selectable but
 * uneditable table cells. Amounts are formatted with the English locale to two decimals, so they
 * read the same on any system locale.
 */
#include "ledgersheet/voucher_window.h"

#include "ui/window_font.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nb::ledger {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QString amountText(double amount)
{
    // For example, 1234.5 becomes "1,234.50".
    return QLocale(QLocale::English).toString(amount, 'f', 2);
}

QLineEdit* readOnlyField(QWidget* parent, const char* name, const QString& value, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* field = new QLineEdit(value, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setAlignment(alignment | Qt::AlignVCenter);
    // Puts the cursor at the start, so a value too long for the field shows its beginning.
    field->setCursorPosition(0);
    return field;
}

QTableWidgetItem* cell(const QString& value, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* item = new QTableWidgetItem(value);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    // Without ItemIsEditable, a cell stays uneditable even if the table's edit triggers are
    // changed.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

VoucherWindow::VoucherWindow(const VoucherSheet& sheet, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormLedgerSheet"));
    // For example, the title is kViewerTitle, a blank, then the voucher number.
    setWindowTitle(QString::fromUtf8(kViewerTitle) + QStringLiteral(" ") + text(sheet.number));
    setFont(ui::windowFont());
    setModal(true);

    auto* header = new QGridLayout;
    // Each header column takes two grid columns, with the caption at column*2 and the field at
    // column*2+1. Column 2 therefore lands in grid columns 4 and 5.
    const auto addField = [&](int row, int column, const QString& label, QLineEdit* field) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(field);
        header->addWidget(caption, row, column * 2);
        header->addWidget(field, row, column * 2 + 1);
    };
    addField(0, 0, QStringLiteral("傳票編號"), readOnlyField(this, "ED_VoucherNo", text(sheet.number)));
    addField(0, 1, QStringLiteral("傳票日期"), readOnlyField(this, "ED_VoucherDate", text(sheet.date)));
    addField(0, 2, QStringLiteral("來源單號"), readOnlyField(this, "ED_SourceID", text(sheet.sourceId)));
    addField(1, 0, QStringLiteral("借方合計"),
             readOnlyField(this, "ED_TotalDebit", amountText(sheet.totalDebit), Qt::AlignRight));
    addField(1, 1, QStringLiteral("貸方合計"),
             readOnlyField(this, "ED_TotalCredit", amountText(sheet.totalCredit), Qt::AlignRight));
    auto* memoCaption = new QLabel(QStringLiteral("傳票摘要"), this);
    QLineEdit* memo = readOnlyField(this, "ED_Memo", text(sheet.memo));
    header->addWidget(memoCaption, 2, 0);
    // Row 2, spanning grid columns 1 to 5, so the memo is as wide as the three captioned fields
    // above it.
    header->addWidget(memo, 2, 1, 1, 5);

    const QStringList titles{QStringLiteral("序"), QStringLiteral("科目"), QStringLiteral("借方金額"),
                             QStringLiteral("貸方金額"), QStringLiteral("摘要")};
    // The row count is set up front, so each setItem below fills a row that already exists.
    auto* lines = new QTableWidget(static_cast<int>(sheet.lines.size()), static_cast<int>(titles.size()), this);
    lines->setObjectName(QStringLiteral("VoucherLines"));
    lines->setHorizontalHeaderLabels(titles);
    lines->verticalHeader()->hide();
    lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    int row = 0;
    for (const VoucherSheetLine& line : sheet.lines) {
        lines->setItem(row, 0, cell(QString::number(line.lineNo), Qt::AlignRight));
        lines->setItem(row, 1, cell(text(line.account)));
        // An empty side reads better than a column of zeros.
        lines->setItem(row, 2, cell(line.debit != 0 ? amountText(line.debit) : QString(), Qt::AlignRight));
        lines->setItem(row, 3, cell(line.credit != 0 ? amountText(line.credit) : QString(), Qt::AlignRight));
        lines->setItem(row, 4, cell(text(line.memo)));
        ++row;
    }
    // Sizes the columns to their contents first; the stretched last column (摘要) then takes
    // whatever width is left.
    lines->resizeColumnsToContents();
    lines->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("關閉"));
    // The Close button emits rejected, so closing ends exec with Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    // Stretch factor 1 gives the table all the extra height when the dialog grows.
    layout->addWidget(lines, 1);
    layout->addWidget(buttons);
    resize(820, 520);
    lines->setFocus();
}

} // namespace nb::ledger
