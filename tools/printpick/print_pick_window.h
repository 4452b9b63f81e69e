#pragma once

#include "printpick/print_document.h"

#include <QMainWindow>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QTextDocument;

namespace nb::printpick {

// The print program's window: a preview of the cashing document, from which
// the clerk prints it or saves it as a PDF. A running print program is known
// by its lock (kPrintPickLockName), not by this window's title.
// Where the PDF is proposed: the user's documents folder, else home.
QString documentsFolder();

class PrintPickWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PrintPickWindow(const PrintDocument& document, QWidget* parent = nullptr);
    ~PrintPickWindow() override;

    QPrintPreviewWidget* preview() const { return preview_; }

private:
    void fitScreen();
    void printDocument();
    void saveAsPdf();

    PrintDocument document_;
    std::unique_ptr<QTextDocument> layout_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
};

} // namespace nb::printpick
