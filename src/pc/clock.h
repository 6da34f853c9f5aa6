// The clock that drives a machine: the host's monotonic time in production, a virtual clock
// that moves only when the program waits in tests. The scheduler and Idle() read it.
#pragma once

#include "pc/time.h"

namespace pc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanos Now() const = 0;
  // True when time moves only by AdvanceTo(): Idle() then jumps to the next event.
  virtual bool IsVirtual() const = 0;
  // Virtual clocks move to `when` (never backwards); the real clock ignores this.
  virtual void AdvanceTo(Nanos when) = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  Nanos Now() const override;
  bool IsVirtual() const override { return false; }
  void AdvanceTo(Nanos) override {}

 private:
  Nanos origin_;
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
