// A printer that appends to a host file, created when missing. Made by MakePrinterTarget.
#pragma once

#include <string>

#include "pc/printer.h"

namespace host {

class FilePrinterTarget final : public pc::Printer {
 public:
  explicit FilePrinterTarget(std::string path);
  ~FilePrinterTarget() override;
  FilePrinterTarget(const FilePrinterTarget&) = delete;
  FilePrinterTarget& operator=(const FilePrinterTarget&) = delete;

  uint8_t Print(uint8_t byte) override;
  // Opens the file again if it could not be opened before.
  uint8_t Initialise() override;
  uint8_t Status() override;

 private:
  void OpenFile();

  std::string path_;
  int fd_ = -1;
  uint8_t status_ = 0;
};

}  // namespace host
