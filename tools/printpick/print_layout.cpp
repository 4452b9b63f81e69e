/*
 * Lays out a saved cashing document as a Qt text document and prints it to PDF.
 * layoutPrintDocument drives one cursor from top to bottom through the title, a borderless header
 * table, a bordered table of notes and a totals row. Each step inserts a table and then moves the
 * cursor to the document's end, so the next part follows the table rather than landing in a cell.
 * writePdf renders the finished document into memory and hands the bytes to rewriteFile.
 */
#include "printpick/print_layout.h"

#include "platform/file_rewrite.h"

#include "ui/window_font.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace nb::printpick {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QTextCharFormat boldFormat()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

// Sets the alignment on the cell's first block, then inserts the text at the start of the cell, so
// a second call on the same cell would put its text before the first.
void putCell(QTextTable* table, int row, int column, const QString& value, Qt::Alignment alignment = Qt::AlignLeft,
             const QTextCharFormat& format = {})
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(alignment);
    cursor.setBlockFormat(block);
    cursor.insertText(value, format);
}

void putTitle(QTextCursor& cursor)
{
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    block.setBottomMargin(8);
    QTextCharFormat format = boldFormat();
    format.setFontPointSize(16);
    cursor.setBlockFormat(block);
    cursor.insertText(QStringLiteral("應收票據批次兌現"), format);
}

// Borderless, full page width and without cell spacing; the notes and totals tables start from
// this format and add what they need.
QTextTableFormat plainTableFormat()
{
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    return format;
}

// Label and value pairs, three to a row, as the cashing window places them.
void putHeaderFields(QTextCursor& cursor, const PrintDocument& d)
{
    // Shows the code and the name together when a name was found, and the code alone otherwise.
    const QString department = text(d.depName.empty() ? d.depNo : d.depNo + " " + d.depName);
    const QString fields[][2] = {
        {QStringLiteral("兌現單號"), text(d.number)},     {QStringLiteral("兌現日期"), text(d.billDate)},
        {QStringLiteral("製單"), text(d.employeeId)},     {QStringLiteral("兌現帳戶"), text(d.accountId)},
        {QStringLiteral("兌現帳號"), text(d.accountNo)},  {QStringLiteral("銀行名稱"), text(d.bankName)},
        {QStringLiteral("會計部門"), department},         {QStringLiteral("備註"), text(d.note)},
    };
    QTextTableFormat format = plainTableFormat();
    format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 12),
                                      QTextLength(QTextLength::PercentageLength, 21),
                                      QTextLength(QTextLength::PercentageLength, 12),
                                      QTextLength(QTextLength::PercentageLength, 21),
                                      QTextLength(QTextLength::PercentageLength, 12),
                                      QTextLength(QTextLength::PercentageLength, 22)});
    // Eight pairs fill three rows of six columns. Pair i goes to row i/3, with its label in column
    // (i%3)*2 and its value in the next column. The memo, i=7, has its label in column 2 of row 2
    // and its value in column 3, leaving columns 4 and 5 of that row free.
    QTextTable* table = cursor.insertTable(3, 6, format);
    for (int i = 0; i < static_cast<int>(std::size(fields)); ++i) {
        putCell(table, i / 3, (i % 3) * 2, fields[i][0] + QStringLiteral("："), Qt::AlignLeft, boldFormat());
        putCell(table, i / 3, (i % 3) * 2 + 1, fields[i][1]);
    }
    // The memo takes the rest of its row.
    table->mergeCells(2, 3, 1, 3);
    // insertTable leaves the cursor in the table's first cell; without this the next part would be
    // inserted inside the table.
    cursor.movePosition(QTextCursor::End);
}

void putLines(QTextCursor& cursor, const PrintDocument& d)
{
    const QString titles[] = {QStringLiteral("序"),       QStringLiteral("票據編號"), QStringLiteral("客戶名稱"),
                              QStringLiteral("到期日期"), QStringLiteral("預兌日期"), QStringLiteral("票面金額"),
                              QStringLiteral("本幣金額")};
    // Percentages of the page width, one per title, summing to 100.
    const qreal widths[] = {5, 14, 25, 12, 12, 16, 16};
    constexpr int columns = static_cast<int>(std::size(titles));

    QTextTableFormat format = plainTableFormat();
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(QBrush(Qt::black));
    format.setTopMargin(6);
    format.setHeaderRowCount(1);
    QList<QTextLength> constraints;
    for (const qreal width : widths)
        constraints << QTextLength(QTextLength::PercentageLength, width);
    format.setColumnWidthConstraints(constraints);

    // One row for the titles plus one per note; with no notes the table holds only its title row.
    QTextTable* table = cursor.insertTable(static_cast<int>(d.lines.size()) + 1, columns, format);
    for (int column = 0; column < columns; ++column)
        putCell(table, 0, column, titles[column], Qt::AlignHCenter, boldFormat());
    int row = 1;
    for (const PrintLine& line : d.lines) {
        // The sequence column counts from 1, following the row index.
        putCell(table, row, 0, QString::number(row), Qt::AlignRight);
        putCell(table, row, 1, text(line.noteId));
        putCell(table, row, 2, text(line.customerName));
        putCell(table, row, 3, text(line.dueDate), Qt::AlignHCenter);
        putCell(table, row, 4, text(line.advanceDate), Qt::AlignHCenter);
        putCell(table, row, 5, text(amountText(line.amount)), Qt::AlignRight);
        putCell(table, row, 6, text(amountText(line.localAmount)), Qt::AlignRight);
        ++row;
    }
    cursor.movePosition(QTextCursor::End);
}

void putTotals(QTextCursor& cursor, const PrintDocument& d)
{
    QTextTableFormat format = plainTableFormat();
    format.setTopMargin(6);
    QTextTable* table = cursor.insertTable(1, 6, format);
    // Three label and value pairs across six columns, each label right-aligned against its value.
    const QString totals[][2] = {{QStringLiteral("張數合計"), QString::number(d.totalCount)},
                                 {QStringLiteral("票面合計"), text(amountText(d.totalAmount))},
                                 {QStringLiteral("金額合計"), text(amountText(d.totalLocal))}};
    for (int i = 0; i < 3; ++i) {
        putCell(table, 0, i * 2, totals[i][0] + QStringLiteral("："), Qt::AlignRight, boldFormat());
        putCell(table, 0, i * 2 + 1, totals[i][1], Qt::AlignRight);
    }
    cursor.movePosition(QTextCursor::End);
}

} // namespace

QFont printFont()
{
    return ui::windowFont();
}

std::unique_ptr<QTextDocument> layoutPrintDocument(const PrintDocument& document)
{
    auto textDocument = std::make_unique<QTextDocument>();
    // Runs without a font of their own use the form's font. The document margin is zeroed, and
    // writePdf zeroes the page margins as well.
    textDocument->setDefaultFont(printFont());
    textDocument->setDocumentMargin(0);
    // writePdf copies this into the PDF's title.
    textDocument->setMetaInformation(QTextDocument::DocumentTitle,
                                     QStringLiteral("應收票據批次兌現 ") + text(document.number));
    QTextCursor cursor(textDocument.get());
    // The edit block makes the whole build a single undo step.
    cursor.beginEditBlock();
    putTitle(cursor);
    putHeaderFields(cursor, document);
    putLines(cursor, document);
    putTotals(cursor, document);
    cursor.endEditBlock();
    return textDocument;
}

std::error_code writePdf(QTextDocument& document, const std::string& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // Scoped so that the writer is destroyed, which finishes the PDF into `bytes`, before the
        // bytes are checked and written out.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Printing a document without a page size of its own adds margins of 2 cm.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Prints at 300 dots per inch.
        writer.setResolution(300);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("PrintPick"));
        document.print(&writer);
    }
    // QPdfWriter reports no failure of its own.
    if (bytes.isEmpty())
        return std::make_error_code(std::errc::io_error);
    // Reached only with a non-empty PDF, so an empty rendering never touches the file at `path`.
    return rewriteFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace nb::printpick
