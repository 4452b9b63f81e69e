#pragma once

#include "setup/setup_run.h"

#include <filesystem>
#include <iosfwd>

namespace nb::setup {

// notebatch-setup DIR --backup FILE: Firebird's gbak copies the database of
// the workstation DIR into FILE, embedded or on a server alike. gbak reads
// in one snapshot, so a backup taken while others save is consistent. FILE
// appears, readable by its owner only, once the backup is whole; a failed
// run leaves an earlier FILE as it was.
void backupWorkstation(const std::filesystem::path& folder, const SetupOptions& options, std::ostream& out,
                       const Checkpoint& checkpoint);

// notebatch-setup DIR --restore FILE [--replace]: the database of the
// workstation DIR made again from the backup FILE. The backup is restored
// beside the database first and validated; only then does it take the
// database's place. An existing database is replaced only with --replace,
// and never while a window or a sibling program has it open.
void restoreWorkstation(const std::filesystem::path& folder, const SetupOptions& options, std::ostream& out,
                        const Checkpoint& checkpoint);

} // namespace nb::setup
