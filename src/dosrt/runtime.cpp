/*
 * Connects a program to DOS: the standard streams sit on handles 0, 1 and 4, commands run through
 * the int 21h EXEC call, and critical errors arrive through an int 24h vector that turns registers
 * into the handler's arguments and its answer back into registers.
 */
#include "dosrt/runtime.h"

#include <string>

#include "pc/dos/dos_error_codes.h"
#include "pc/dos/dos_files.h"
#include "pc/machine/machine.h"

namespace dosrt {

Runtime::Runtime(pc::Machine& machine)
    : machine_(machine),
      in_(machine, 0, true, true, false, false),
      out_(machine, 1, true, false, true, false, false),
      printer_(machine, 4, false, false, true, false, false) {}

int Runtime::System(std::string_view command) {
  const std::string tail = "/C " + std::string(command);
  pc::DosExecRequest request{"C:\\COMMAND.COM", tail.c_str()};
  pc::Regs r;
  r.set_ah(0x4B);
  r.set_al(0x00);
  r.data = &request;
  machine_.Int86(0x21, r);
  if (r.carry()) return -1;
  // EXEC does not return the child's status; function 4Dh fetches it, with the exit code in AL.
  pc::Regs code;
  code.set_ah(0x4D);
  machine_.Int86(0x21, code);
  return code.al();
}

void Runtime::SetCriticalErrorHandler(CriticalErrorHandler handler) {
  machine_.SetVector(0x24, [handler = std::move(handler)](pc::Regs& r) {
    const char* device = static_cast<const char*>(r.data);
    const CriticalAnswer answer = handler(r.ax, r.di & 0xFF, device);
    if (answer.returnToProgram) {
      r.set_al(pc::kCriticalReturnToProgram);
      r.bx = answer.value;
    } else {
      r.set_al(answer.dosAnswer);
    }
  });
}

}  // namespace dosrt
