#pragma once

#include "notebatch/stored_document.h"

#include <optional>
#include <string>

namespace nb::fb {
class Connection;
}

namespace nb::printpick {

// One cashed note as the document lists it.
using PrintLine = StoredDocument::Line;

// A saved cashing document with what its printed form shows: the stored
// document and its department's name.
struct PrintDocument : StoredDocument {
    std::string depName;
};

// The saved document `documentNo` with its ticked lines, or nothing when
// there is no such document.
std::optional<PrintDocument> loadPrintDocument(fb::Connection& connection, const std::string& documentNo);

// Two decimals with thousands separators, e.g. "1,234,567.50" and "-12.00".
std::string amountText(double amount);

} // namespace nb::printpick
