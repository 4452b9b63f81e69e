#pragma once

#include "statement/bank_csv_reader.h"
#include "statement/statement.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace nb::statement {

// The largest statement file read: room for well over 100,000 entries of
// a verbose camt.053, and a bound on what a wrong file can take.
inline constexpr std::size_t kMaxStatementFileBytes = 256u * 1024 * 1024;

// The longest cheque number or reference an entry may carry: the longest
// text ISO 20022 gives a reference (Max140Text). A longer one is no number
// a note can have, and would only fill the clerk's screen.
inline constexpr std::size_t kMaxChequeNumberLength = 140;

// A camt.053/054 document or a bank's CSV export, told apart by content.
// An entry whose number is longer than kMaxChequeNumberLength is refused,
// naming the file and where the entry stands.
Statement readStatement(std::string bytes, const std::string& fileName, const CsvLayout& layout = {});

// The same from a file: a regular file of at most kMaxStatementFileBytes.
// Raises StatementError for a missing, unreadable or malformed file, and
// for one that takes more memory than there is ("記憶體不足").
Statement readStatementFile(const std::string& path, const CsvLayout& layout = {});

} // namespace nb::statement
