// The game files as the read-only subcommands see them: read, never opened for writing,
// so nothing in the game directory changes, and a read-only file can still be read.
#pragma once

#include <optional>
#include <string>

#include "data/empire_record.h"
#include "data/names_record.h"
#include "platform/dos_file.h"

namespace qn {

// QN6REG.DAT; the defaults when there is none and `missingIsDefault`. Nothing (and
// `error` says why) when it cannot be read.
std::optional<NamesRecord> ReadNames(const DosFiles& files, bool missingIsDefault, std::string& error);

// EMPIRES.QN; nothing (and `error` says why) when it is missing or cannot be read whole.
std::optional<EmpireTable> ReadEmpires(const DosFiles& files, std::string& error);

}  // namespace qn
