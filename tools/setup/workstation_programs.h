#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace nb::setup {

// The programs a workstation folder holds beside its files: the host finds
// the module, and the module its siblings, in the host program's own folder.
inline constexpr std::array<const char*, 6> kWorkstationPrograms = {"notebatch", "NoteBatch.so", "NoteBatchToAcc",
                                                                   "PrintPick", "LedgerSheet.so", "notebatch-check"};

// Gives the folder its own copy of each program found in `from` (a hard link
// where the file system allows one, which is the same as a copy to the
// programs, since a newer build or package replaces files rather than
// rewriting them). Returns what it made; SetupError naming the program when
// one cannot be copied.
std::vector<std::filesystem::path> copyPrograms(const std::filesystem::path& from,
                                                const std::filesystem::path& folder);

// Brings the folder's programs up to date with those in `from` (after a
// package upgrade): a program whose original differs in size or time is
// replaced whole, never rewritten in place, so a running copy is left alone.
// Returns one line per program it could not replace.
std::vector<std::string> refreshPrograms(const std::filesystem::path& from, const std::filesystem::path& folder);

} // namespace nb::setup
