// A printer that appends to a host file, created when missing. Made by MakePrinterTarget.
#pragma once

#include <string>

#include "host/printer_target.h"
#include "pc/bios/printer.h"

namespace host {

class FilePrinterTarget final : public pc::Printer {
 public:
  explicit FilePrinterTarget(std::string path, PrinterNotice notice = {});
  ~FilePrinterTarget() override;
  FilePrinterTarget(const FilePrinterTarget&) = delete;
  FilePrinterTarget& operator=(const FilePrinterTarget&) = delete;

  uint8_t Print(uint8_t byte) override;
  // Checks again whether a file that could not be opened can be written now.
  uint8_t Initialise() override;
  uint8_t Status() override;

 private:
  void Probe();
  void OpenFile();
  void Failed(int error, uint8_t status);

  std::string path_;
  int fd_ = -1;
  uint8_t status_ = 0;
  PrinterNotice notice_;
  bool told_ = false;  // the failure is in the notice row
};

}  // namespace host
