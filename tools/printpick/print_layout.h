#pragma once

#include "printpick/print_document.h"

#include <QFileDevice>
#include <QFont>
#include <QString>

#include <memory>

class QTextDocument;

namespace nb::printpick {

// The printed form's font: a family with Traditional Chinese glyphs where
// one is installed.
QFont printFont();

// The cashing document as a text document: the form's title, the header
// fields, the table of ticked notes (its title row repeated on every page)
// and the totals. Printing it adds page numbers.
std::unique_ptr<QTextDocument> layoutPrintDocument(const PrintDocument& document);

// Prints `document` to a PDF file on A4; false when the file could not be
// written.
bool writePdf(QTextDocument& document, const QString& path);
// The same into a file already open for writing.
bool writePdf(QTextDocument& document, QFileDevice& file);

} // namespace nb::printpick
