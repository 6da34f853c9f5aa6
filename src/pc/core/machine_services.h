// What the BIOS and DOS services reach of the machine they run in: memory, the ports, the
// scheduler and the time, software interrupts and the vector table, the program's wait, and the few
// host hooks a service fires (input arrived, the bell, a frame before a long host call). The
// machine implements it, so the services sit below the machine that owns them.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/core/io_bus.h"
#include "pc/core/memory.h"
#include "pc/core/regs.h"
#include "pc/core/scheduler.h"
#include "pc/core/time.h"
#include "pc/core/where.h"

namespace pc {

class MachineServices {
 public:
  virtual Memory& memory() = 0;
  // The ports as the BIOS reaches them, without delivering interrupts between two accesses.
  virtual IoBus& io() = 0;
  virtual Scheduler& scheduler() = 0;
  virtual Nanos Now() const = 0;

  // A software interrupt through the vector table.
  virtual void Int86(uint8_t number, Regs& regs, Where where = Where::current()) = 0;
  // The program's HLT: returns after the next event or interrupt.
  virtual void Idle(Where where = Where::current()) = 0;

  virtual InterruptHandler GetVector(uint8_t number) const = 0;
  virtual void SetVector(uint8_t number, InterruptHandler handler) = 0;
  // The far pointer a program reads for a vector (function 35h), apart from what runs.
  virtual void SetVectorAddress(uint8_t number, uint16_t segment, uint16_t offset) = 0;
  virtual uint16_t VectorSegment(uint8_t number) const = 0;
  virtual uint16_t VectorOffset(uint8_t number) const = 0;

  // A key or mouse report arrived (for waits that end on input).
  virtual void NoteInput() = 0;
  // The terminal bell (BIOS BEL).
  virtual void Bell() = 0;
  // Before a host call that may take long: the screen shows what the program drew now.
  virtual void ShowPendingFrame() = 0;

 protected:
  ~MachineServices() = default;
};

}  // namespace pc
