// What a run's line waits on: the clock, the scheduler and a wait until the next thing
// happens. A simulated board needs no more than a virtual clock and its scheduler; a host line
// (a device, an RFC 2217 server) is made on a machine, whose real-clock wait polls its
// descriptors.
#pragma once

#include <memory>

#include "host/real_clock.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"
#include "pc/machine/machine.h"

namespace vekrun {

class LineHost {
 public:
  virtual ~LineHost() = default;
  virtual pc::Nanos Now() const = 0;
  virtual pc::Clock& clock() = 0;
  virtual pc::Scheduler& scheduler() = 0;
  // Returns after the next event, or what a descriptor brought.
  virtual void Idle() = 0;
};

// The virtual clock and its events only: the clock jumps to the next event and runs it.
class VirtualHost final : public LineHost {
 public:
  pc::Nanos Now() const override { return clock_.Now(); }
  pc::Clock& clock() override { return clock_; }
  pc::Scheduler& scheduler() override { return scheduler_; }
  void Idle() override;

 private:
  pc::VirtualClock clock_;
  pc::Scheduler scheduler_;
};

// A machine on the real clock, for the host links that register their descriptors with it.
class MachineHost final : public LineHost {
 public:
  MachineHost() : machine_(std::make_unique<host::RealClock>()) {}
  pc::Nanos Now() const override { return machine_.Now(); }
  pc::Clock& clock() override { return machine_.clock(); }
  pc::Scheduler& scheduler() override { return machine_.scheduler(); }
  void Idle() override { machine_.Idle(); }
  pc::Machine& machine() { return machine_; }

 private:
  pc::Machine machine_;
};

}  // namespace vekrun
