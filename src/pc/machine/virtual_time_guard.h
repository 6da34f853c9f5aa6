// The hook a test or a fuzzer guards a machine on the virtual clock through: what the watchdog
// allows, what a stall does, and a virtual time a wait may not pass. Without a guard the
// watchdog allows Machine::kWatchdogCalls and a stall prints its message and aborts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/core/time.h"

namespace pc {

class VirtualTimeGuard {
 public:
  virtual ~VirtualTimeGuard() = default;
  // Machine calls a program may make without virtual time passing; read when the guard is set.
  virtual uint64_t CallLimit() const = 0;
  // The program spins without waiting, or waits with nothing left to happen (`message` says
  // where). The machine goes on if it returns.
  virtual void Stalled(const std::string& message) = 0;
  // A wait that would end at `next` (none: nothing left to happen) ends at the time this
  // returns instead, if any: the machine runs the events due by then, stops its clock there and
  // calls LimitReached().
  virtual std::optional<Nanos> LimitBefore(std::optional<Nanos> next) const = 0;
  virtual void LimitReached() = 0;
};

}  // namespace pc
