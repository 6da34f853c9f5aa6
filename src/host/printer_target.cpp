/*
 * A leading `|` is cut off before the command target gets the rest; an empty setting goes to the
 * file target.
 */
#include "host/printer_target.h"

#include "host/printer_target_command.h"
#include "host/printer_target_file.h"

namespace host {

std::unique_ptr<pc::Printer> MakePrinterTarget(const std::string& setting, PrinterNotice notice) {
  if (!setting.empty() && setting[0] == '|')
    return std::make_unique<CommandPrinterTarget>(setting.substr(1));
  return std::make_unique<FilePrinterTarget>(setting, std::move(notice));
}

}  // namespace host
