// The seam between the BIOS printer service (and the DOS printer stream) and a host target.
#pragma once

#include <cstdint>

namespace pc {

// int 17h status bits.
constexpr uint8_t kPrinterTimeout = 0x01;
constexpr uint8_t kPrinterIoError = 0x08;
constexpr uint8_t kPrinterSelected = 0x10;
constexpr uint8_t kPrinterPaperOut = 0x20;
constexpr uint8_t kPrinterNotBusy = 0x80;

class Printer {
 public:
  virtual ~Printer() = default;
  // Prints one byte; returns the status after it.
  virtual uint8_t Print(uint8_t byte) = 0;
  virtual uint8_t Initialise() = 0;
  virtual uint8_t Status() = 0;
};

}  // namespace pc
