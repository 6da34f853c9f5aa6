// Where an LPT port's bytes go on the host: a file, appended to, or the standard input of a
// command (`|lp`). Each program's main makes one per configured LPT port from its setting.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/bios/printer.h"

namespace host {

// The status of a printer that took the byte: selected, not busy.
constexpr uint8_t kPrinterReady = pc::kPrinterSelected | pc::kPrinterNotBusy;

// Tells the host's notice row why a printer failed ("/path: No such file or directory").
using PrinterNotice = std::function<void(std::string)>;

// "|command" runs the command; anything else names a file. Never fails: a target that cannot
// be opened answers with the I/O error status, and a file tells `notice` once why.
std::unique_ptr<pc::Printer> MakePrinterTarget(const std::string& setting,
                                               PrinterNotice notice = {});

}  // namespace host
