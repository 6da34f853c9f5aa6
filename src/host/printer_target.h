// Where an LPT port's bytes go on the host: a file, appended to, or the standard input of a
// command (`|lp`). Each program's main makes one per configured LPT port from its setting.
#pragma once

#include <memory>
#include <string>

#include "pc/printer.h"

namespace host {

// The status of a printer that took the byte: selected, not busy.
constexpr uint8_t kPrinterReady = pc::kPrinterSelected | pc::kPrinterNotBusy;

// "|command" runs the command; anything else names a file. Never fails: a target that cannot
// be opened answers with the I/O error status.
std::unique_ptr<pc::Printer> MakePrinterTarget(const std::string& setting);

}  // namespace host
