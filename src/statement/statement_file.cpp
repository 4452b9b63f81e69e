/*
 * Reads a bank statement from bytes or from a path: the content picks the camt or the CSV reader,
 * and every entry's cheque number is then checked against the length limit. Read failures, a
 * missing file and running out of memory while parsing all surface as StatementError.
 */
#include "statement/statement_file.h"

#include "platform/bounded_file.h"
#include "platform/shown_value.h"
#include "platform/text_encoding.h"
#include "statement/camt_reader.h"

#include <new>

namespace nb::statement {

namespace {

void refuseOverlongNumbers(const Statement& statement)
{
    for (const StatementEntry& entry : statement.entries) {
        // Counted in characters where utf8Length gives a count, otherwise in bytes.
        const std::size_t characters = utf8Length(entry.chequeNumber).value_or(entry.chequeNumber.size());
        if (characters > kMaxChequeNumberLength)
            throw StatementError("銀行入帳檔 \"" + statement.fileName + "\" " + entry.origin + "：票據號碼長達 "
                                 + std::to_string(characters) + " 個字元，超過 "
                                 + std::to_string(kMaxChequeNumberLength) + " 個字元的上限：「"
                                 + shownValue(entry.chequeNumber) + "」");
    }
}

} // namespace

Statement readStatement(std::string bytes, const std::string& fileName, const CsvLayout& layout)
{
    Statement statement = looksLikeXml(bytes) ? readCamt(std::move(bytes), fileName)
                                              : readBankCsv(bytes, fileName, layout);
    refuseOverlongNumbers(statement);
    return statement;
}

Statement readStatementFile(const std::string& path, const CsvLayout& layout)
{
    std::optional<std::string> bytes;
    try {
        // An empty result is taken as a missing file; a read failure is rewrapped as a
        // StatementError.
        bytes = readBoundedFile(path, kMaxStatementFileBytes);
    } catch (const FileReadError& e) {
        throw StatementError(std::string("銀行入帳檔：") + e.what());
    }
    if (!bytes)
        throw StatementError("找不到銀行入帳檔 \"" + path + "\"");
    try {
        return readStatement(std::move(*bytes), path, layout);
    } catch (const std::bad_alloc&) {
        throw StatementError("記憶體不足：讀取銀行入帳檔 \"" + path
                             + "\" 時記憶體用盡，檔案沒有讀入。請關閉其他程式後再試一次，或確認這是銀行的入帳檔。");
    }
}

} // namespace nb::statement
