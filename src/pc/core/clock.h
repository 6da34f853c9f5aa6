// The clock that drives a machine: the host's monotonic time in production (host::RealClock),
// a virtual clock that moves only when the program waits in tests. The scheduler and Idle() read
// it.
#pragma once

#include <memory>

#include "pc/core/host_wait.h"
#include "pc/core/time.h"

namespace pc {

class Scheduler;

class Clock {
 public:
  virtual ~Clock() = default;
  // The machine's time. On the real clock: the time of the last wake-up, or of the event being
  // run, so port accesses and devices between two waits read no host clock.
  virtual Nanos Now() const = 0;
  // The host's time read afresh, for a wait's timeout and a wake-up's catch-up. A virtual
  // clock has no time but its own.
  virtual Nanos HostNow() const { return Now(); }
  // True when time moves only by AdvanceTo(): Idle() then jumps to the next event.
  virtual bool IsVirtual() const = 0;
  // Moves the clock to `when`, never backwards.
  virtual void AdvanceTo(Nanos when) = 0;
  // The host's wait for a machine on this clock, made once with the machine's scheduler. None
  // for a clock whose host time nobody waits for (the virtual one, or a test's that sets it):
  // a real-clock wait then ends at once, and host objects bring their own (host::HostLoopOf).
  virtual std::unique_ptr<HostWait> MakeHostWait(Scheduler&) { return nullptr; }
};

class VirtualClock final : public Clock {
 public:
  Nanos Now() const override { return now_; }
  bool IsVirtual() const override { return true; }
  void AdvanceTo(Nanos when) override {
    if (when > now_) now_ = when;
  }

 private:
  Nanos now_ = 0;
};

}  // namespace pc
