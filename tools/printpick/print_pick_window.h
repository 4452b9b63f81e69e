#pragma once

#include "printpick/print_document.h"

#include <QMainWindow>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QTextDocument;

namespace nb::printpick {

// The print program's window: a preview of the cashing document, from which
// the clerk prints it or saves it as a PDF. Its title, "TFormPrintPick", is
// the name the suite knows a running print program by.
class PrintPickWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PrintPickWindow(const PrintDocument& document, QWidget* parent = nullptr);
    ~PrintPickWindow() override;

    QPrintPreviewWidget* preview() const { return preview_; }

private:
    void printDocument();
    void saveAsPdf();

    PrintDocument document_;
    std::unique_ptr<QTextDocument> layout_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
};

} // namespace nb::printpick
