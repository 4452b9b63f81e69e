#pragma once

#include "statement/statement.h"

#include <string>
#include <string_view>

namespace nb::statement {

// Whether the bytes look like an XML document rather than delimited text.
bool looksLikeXml(std::string_view bytes);

// An ISO 20022 bank-to-customer statement (camt.053, BkToCstmrStmt) or
// debit/credit notification (camt.054, BkToCstmrDbtCdtNtfctn) of any
// .001 version, read by element names in the message's namespace; a file
// may hold several statements, each entry taking its statement's account. Every
// credit entry gives one entry per transaction detail, its cheque number
// from Refs/ChqNb, else the creditor reference of structured remittance
// information (free remittance text is no reference); a debit entry only
// when it returns a cheque or reverses a credit, as the bank's word that a
// cheque bounced. A document type declaration is refused outright, so no
// entity is ever expanded. Raises StatementError naming `fileName` and the
// line or element of the first fault in document order. The bytes are
// read in one pass; no tree of them is built.
Statement readCamt(std::string bytes, const std::string& fileName);

} // namespace nb::statement
