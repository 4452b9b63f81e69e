#pragma once

#include <string>
#include <string_view>

namespace nb::voucher {

// The memo of a voucher's credit line for one cashed note, which is how a
// reader of ACC_MAIN tells which note a credit is for: "票據", the note and
// its customer, one blank between those present.
std::string creditMemo(std::string_view noteId, std::string_view customer);

// The memo's first word after "票據": the note itself unless its number has
// a blank in it. Empty for a memo that is no note's credit.
std::string_view creditMemoKey(std::string_view memo);

// Whether `memo` is the credit memo of `noteId`, whatever customer it names.
bool isCreditMemoOf(std::string_view memo, std::string_view noteId);

} // namespace nb::voucher
