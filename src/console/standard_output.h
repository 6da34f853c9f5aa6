// A program's standard output before (or beside) its console screen: bytes through DOS
// character output to the BIOS teletype. Used by vekmon's start-up and setup-file messages.
#pragma once

#include <string_view>

#include "pc/machine/machine.h"

namespace console {

// Writes `text` as text-mode stdout does: every LF goes out as CR LF.
void WriteStdout(pc::Machine& machine, std::string_view text);

}  // namespace console
