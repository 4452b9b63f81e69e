#include "printpick/print_pick_window.h"

#include "printpick/print_layout.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

namespace nb::printpick {

PrintPickWindow::PrintPickWindow(const PrintDocument& document, QWidget* parent)
    : QMainWindow(parent)
    , document_(document)
    , layout_(layoutPrintDocument(document))
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("FormPrintPick"));
    setWindowTitle(QStringLiteral("TFormPrintPick"));
    setFont(printFont());
    printer_->setPageSize(QPageSize(QPageSize::A4));
    // Printing the layout adds margins of 2 cm inside the printable area.
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    printer_->setDocName(QStringLiteral("應收票據批次兌現 ") + QString::fromStdString(document.number));

    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setObjectName(QStringLiteral("PrintPreview"));
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { layout_->print(printer); });
    setCentralWidget(preview_);

    QToolBar* tools = addToolBar(QStringLiteral("列印"));
    tools->setObjectName(QStringLiteral("PrintTools"));
    tools->setMovable(false);
    QAction* print = tools->addAction(QStringLiteral("列印..."), this, &PrintPickWindow::printDocument);
    print->setObjectName(QStringLiteral("actPrint"));
    print->setShortcut(QKeySequence::Print);
    QAction* pdf = tools->addAction(QStringLiteral("存成 PDF..."), this, &PrintPickWindow::saveAsPdf);
    pdf->setObjectName(QStringLiteral("actSavePdf"));
    tools->addSeparator();
    tools->addAction(QStringLiteral("放大"), preview_, [this] { preview_->zoomIn(); });
    tools->addAction(QStringLiteral("縮小"), preview_, [this] { preview_->zoomOut(); });
    tools->addAction(QStringLiteral("整頁"), preview_, &QPrintPreviewWidget::fitInView);
    tools->addAction(QStringLiteral("頁寬"), preview_, &QPrintPreviewWidget::fitToWidth);
    tools->addSeparator();
    QAction* close = tools->addAction(QStringLiteral("關閉"), this, &QWidget::close);
    close->setShortcut(QKeySequence(Qt::Key_Escape));

    resize(900, 1000);
}

PrintPickWindow::~PrintPickWindow()
{
    // The preview draws with the printer and the layout, which go before
    // the window's children would.
    delete preview_;
}

void PrintPickWindow::printDocument()
{
    QPrintDialog dialog(printer_.get(), this);
    dialog.setWindowTitle(QStringLiteral("列印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    layout_->print(printer_.get());
}

void PrintPickWindow::saveAsPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("存成 PDF"),
                                                      QString::fromStdString(document_.number) + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (const std::error_code error = writePdf(*layout_, QFile::encodeName(path).toStdString()))
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("無法寫入檔案 ") + path + QStringLiteral("：")
                                  + QString::fromLocal8Bit(error.message().c_str()));
}

} // namespace nb::printpick
