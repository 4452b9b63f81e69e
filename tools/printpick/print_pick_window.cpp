/*
 * Shows one PrintDocument in a print preview window with a toolbar to print it, save it as a PDF,
 * zoom and close. The constructor lays the document out once into a QTextDocument with
 * layoutPrintDocument. That same layout feeds the preview through paintRequested, the print dialog
 * path and writePdf. One high-resolution A4 QPrinter owned by the window serves both the preview
 * and printDocument. The destructor deletes the preview itself, before the printer and layout
 * members are destroyed.
 */
#include "printpick/print_pick_window.h"

#include "printpick/print_layout.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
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

namespace {

// How long the status bar keeps the "saved" notice: eight seconds.
constexpr int kNoticeMilliseconds = 8000;

} // namespace

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location is empty or names a folder that
    // does not exist, so the save dialog never starts in a missing folder.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

PrintPickWindow::PrintPickWindow(const PrintDocument& document, QWidget* parent)
    : QMainWindow(parent)
    , document_(document)
    , layout_(layoutPrintDocument(document))
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("FormPrintPick"));
    setWindowTitle(QStringLiteral("列印預覽 兌現單 ") + QString::fromStdString(document.number));
    setFont(printFont());
    printer_->setPageSize(QPageSize(QPageSize::A4));
    // Printing the layout adds margins of 2 cm inside the printable area.
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    printer_->setDocName(QStringLiteral("應收票據批次兌現 ") + QString::fromStdString(document.number));

    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setObjectName(QStringLiteral("PrintPreview"));
    // The preview asks for pages through this signal, and each time the same layout is printed
    // onto the printer it hands over.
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
    // The lambda calls zoomIn with its default factor; preview_ as the context object ties the
    // connection to the preview's lifetime.
    tools->addAction(QStringLiteral("放大"), preview_, [this] { preview_->zoomIn(); });
    tools->addAction(QStringLiteral("縮小"), preview_, [this] { preview_->zoomOut(); });
    tools->addAction(QStringLiteral("整頁"), preview_, &QPrintPreviewWidget::fitInView);
    tools->addAction(QStringLiteral("頁寬"), preview_, &QPrintPreviewWidget::fitToWidth);
    tools->addSeparator();
    QAction* close = tools->addAction(QStringLiteral("關閉"), this, &QWidget::close);
    close->setShortcut(QKeySequence(Qt::Key_Escape));

    // Sized and placed after the toolbar is built, before the window is shown.
    fitScreen();
    statusBar()->setObjectName(QStringLiteral("PrintState"));
}

void PrintPickWindow::fitScreen()
{
    // A page wide and most of one high where there is room; on a smaller
    // screen, what fits on the one it opens on (where the pointer is).
    const QSize preferred(900, 1000);
    // Worked example: on a screen whose available area is 1280×800, room minus the frame is
    // 1264×752, so the window becomes 900×752.
    QScreen* shownOn = QGuiApplication::screenAt(QCursor::pos());
    if (!shownOn)
        shownOn = QGuiApplication::primaryScreen();
    if (!shownOn) {
        resize(preferred);
        return;
    }
    setScreen(shownOn);
    const QRect room = shownOn->availableGeometry();
    // What the window manager adds around it is not known before it shows.
    const QSize frame(16, 48);
    resize(preferred.boundedTo(room.size() - frame));
    // Centres the window using the size set by the resize just above, so the two calls must stay
    // in this order.
    move(room.center() - rect().center());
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
    // Only an accepted dialog prints, with whatever printer and options the dialog left on
    // printer_.
    if (dialog.exec() != QDialog::Accepted)
        return;
    layout_->print(printer_.get());
}

void PrintPickWindow::saveAsPdf()
{
    // The proposed name is the document number plus ".pdf", placed in documentsFolder().
    const QString fileName = QString::fromStdString(document_.number) + QStringLiteral(".pdf");
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("存成 PDF"),
                                                      QDir(documentsFolder()).filePath(fileName),
                                                      QStringLiteral("PDF (*.pdf)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // On failure the path is shown in an error box, and the status bar is left unchanged.
    if (!writePdf(*layout_, path)) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("無法寫入檔案 ") + path);
        return;
    }
    // toNativeSeparators shows the path with the platform's own separators.
    statusBar()->showMessage(QStringLiteral("已存成 PDF：") + QDir::toNativeSeparators(path), kNoticeMilliseconds);
}

} // namespace nb::printpick
