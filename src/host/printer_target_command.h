// A printer that feeds a command's standard input through a pipe (`|lp`): /bin/sh -c runs it
// in a process group of its own. A command that stops reading gives the time-out status, one
// that has ended the I/O error status. Made by MakePrinterTarget.
#pragma once

#include <sys/types.h>

#include <string>

#include "pc/bios/printer.h"

namespace host {

class CommandPrinterTarget final : public pc::Printer {
 public:
  // `timeoutMs`: how long a byte may wait for the command to read before it times out; also
  // how long the command may take to finish once its input is closed.
  explicit CommandPrinterTarget(std::string command, int timeoutMs = 2000);
  ~CommandPrinterTarget() override;
  CommandPrinterTarget(const CommandPrinterTarget&) = delete;
  CommandPrinterTarget& operator=(const CommandPrinterTarget&) = delete;

  uint8_t Print(uint8_t byte) override;
  // Starts the command again if it has ended.
  uint8_t Initialise() override;
  uint8_t Status() override;

 private:
  void Start();
  void Stop();

  std::string command_;
  int timeoutMs_;
  pid_t child_ = -1;
  int pipe_ = -1;
  uint8_t status_ = 0;
};

}  // namespace host
