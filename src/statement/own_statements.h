#pragma once

#include "statement/statement.h"

#include <optional>
#include <string_view>

namespace nb::statement {

// The entries of the statements of `account` (compared on digits), the
// other statements left out and counted in otherStatements. A file that
// names no account is kept whole, for the clerk to confirm it is this
// account's. Nothing when the file names accounts and none is this one.
std::optional<Statement> ownStatements(Statement statement, std::string_view account);

} // namespace nb::statement
