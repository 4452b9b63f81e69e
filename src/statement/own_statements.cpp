/*
 * Narrows a parsed statement to one account's entries. A file that names accounts, none of them
 * this one, yields nothing. Statements of other accounts are counted, and entries naming another
 * account are dropped, while entries naming no account stay.
 */
#include "statement/own_statements.h"

#include "statement/statement_values.h"

#include <algorithm>

namespace nb::statement {

std::optional<Statement> ownStatements(Statement statement, std::string_view account)
{
    const auto ours = [account](const std::string& theirs) { return sameAccount(theirs, account); };
    const auto& named = statement.statementAccounts;
    if (!named.empty() && std::none_of(named.begin(), named.end(), ours))
        return std::nullopt;
    statement.otherStatements = static_cast<std::size_t>(std::count_if(
        named.begin(), named.end(), [&ours](const std::string& theirs) { return !ours(theirs); }));
    // An entry without an account is one of a file's rows that names none.
    std::erase_if(statement.entries,
                  [&ours](const StatementEntry& entry) { return !entry.account.empty() && !ours(entry.account); });
    return statement;
}

} // namespace nb::statement
