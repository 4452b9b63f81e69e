#pragma once

#include "printpick/print_document.h"

#include <QFont>
#include <QString>

#include <memory>
#include <string>
#include <system_error>

class QTextDocument;

namespace nb::printpick {

// The printed form's font: a family with Traditional Chinese glyphs where
// one is installed.
QFont printFont();

// The cashing document as a text document: the form's title, the header
// fields, the table of ticked notes (its title row repeated on every page)
// and the totals. Printing it adds page numbers.
std::unique_ptr<QTextDocument> layoutPrintDocument(const PrintDocument& document);

// Prints `document` to a PDF file on A4, the name given byte for byte, as
// rewriteFile writes it: whole or not at all, replacing a link at the name
// rather than writing its target. The error that kept it from the disk.
std::error_code writePdf(QTextDocument& document, const std::string& path);

} // namespace nb::printpick
