#include "statement/statement_file.h"

#include "platform/bounded_file.h"
#include "statement/camt_reader.h"

namespace nb::statement {

Statement readStatement(std::string bytes, const std::string& fileName, const CsvLayout& layout)
{
    if (looksLikeXml(bytes))
        return readCamt(std::move(bytes), fileName);
    return readBankCsv(bytes, fileName, layout);
}

Statement readStatementFile(const std::string& path, const CsvLayout& layout)
{
    std::optional<std::string> bytes;
    try {
        bytes = readBoundedFile(path, kMaxStatementFileBytes);
    } catch (const FileReadError& e) {
        throw StatementError(std::string("無法讀取銀行入帳檔：") + e.what());
    }
    if (!bytes)
        throw StatementError("找不到銀行入帳檔 \"" + path + "\"");
    return readStatement(std::move(*bytes), path, layout);
}

} // namespace nb::statement
