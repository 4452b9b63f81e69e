/*
 * Loads a saved cashing document for printing, adding its department's name, and formats amounts
 * for the printed form.
 */
#include "printpick/print_document.h"

#include "data/firebird/query.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace nb::printpick {

namespace {

std::string departmentName(fb::Connection& connection, const std::string& depNo)
{
    fb::Query query(connection, "SQL_DepName", "select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO");
    query.setParam("DEP_NO", depNo);
    query.open();
    // A code that no department row matches leaves the name empty, and the layout then shows the
    // code alone.
    return query.eof() ? std::string() : query.field(0).asString();
}

} // namespace

std::optional<PrintDocument> loadPrintDocument(fb::Connection& connection, const std::string& documentNo)
{
    std::optional<StoredDocument> stored = readStoredDocument(connection, documentNo);
    if (!stored)
        return std::nullopt;
    PrintDocument document{std::move(*stored), {}};
    // Without a department code no lookup is made, and depName stays empty.
    if (!document.depNo.empty())
        document.depName = departmentName(connection, document.depNo);
    return document;
}

std::string amountText(double amount)
{
    char digits[64];
    const int length = std::snprintf(digits, sizeof digits, "%.2f", std::abs(amount));
    const std::string_view plain(digits, static_cast<std::size_t>(length));
    // The last three characters are the point and the cents. Commas go before each group of three
    // whole digits counted from the right, so -1234567.5 gives a sign, then "1,234,567", then
    // ".50".
    const std::string_view whole = plain.substr(0, plain.size() - 3);
    // Rounding may leave "-0.00"; a zero prints without a sign.
    std::string text = amount < 0 && plain != "0.00" ? "-" : "";
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += ',';
        text += whole[i];
    }
    text += plain.substr(plain.size() - 3);
    return text;
}

} // namespace nb::printpick
