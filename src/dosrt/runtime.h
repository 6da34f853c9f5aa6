// The C runtime of one program: the standard streams (input and output on the console through
// DOS, so output reaches the screen by BIOS teletype; the printer stream in binary mode),
// fopen, system() and the hook for a critical-error handler. Created by a program's main
// with its machine and passed by reference.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "dosrt/stream.h"

namespace pc {
class Machine;
}

namespace dosrt {

// What a critical-error handler decides: let DOS go on with one of its answers (ignore,
// retry, fail), or return to the program at once with `value` as the failed call's error.
struct CriticalAnswer {
  bool returnToProgram = false;
  uint8_t dosAnswer = 3;
  uint16_t value = 0;

  static CriticalAnswer Resume(uint8_t dosAnswer) { return {false, dosAnswer, 0}; }
  static CriticalAnswer ReturnToProgram(uint16_t value) { return {true, 0, value}; }
};

// The handler gets the error word (AX: bit 15 set for a character device, the drive in the low
// byte), the error code (DI) and the device name (null for a disk).
using CriticalErrorHandler =
    std::function<CriticalAnswer(uint16_t errorWord, uint16_t errorCode, const char* device)>;

class Runtime {
 public:
  explicit Runtime(pc::Machine& machine);

  pc::Machine& machine() { return machine_; }
  Stream& In() { return in_; }
  Stream& Out() { return out_; }
  Stream& Printer() { return printer_; }

  template <class... A>
  int Printf(std::string_view format, const A&... args) {
    return out_.Printf(format, args...);
  }
  std::unique_ptr<Stream> Open(std::string_view name, std::string_view mode,
                               uint16_t* dosError = nullptr) {
    return Stream::Open(machine_, name, mode, dosError);
  }
  // Runs a command line through the command interpreter (COMMAND /C); the command's exit
  // status, or -1 when it could not be run.
  int System(std::string_view command);
  // Installs `handler` on int 24h; installing it again replaces it.
  void SetCriticalErrorHandler(CriticalErrorHandler handler);

 private:
  pc::Machine& machine_;
  Stream in_;
  Stream out_;
  Stream printer_;
};

}  // namespace dosrt
