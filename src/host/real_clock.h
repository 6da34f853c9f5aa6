// The clock of a program on this computer: the host's monotonic time, read once a wake-up, and
// the poll loop a machine on it waits in.
#pragma once

#include <memory>

#include "pc/core/clock.h"

namespace host {

class RealClock final : public pc::Clock {
 public:
  RealClock();
  pc::Nanos Now() const override { return now_; }
  pc::Nanos HostNow() const override;
  bool IsVirtual() const override { return false; }
  void AdvanceTo(pc::Nanos when) override {
    if (when > now_) now_ = when;
  }
  std::unique_ptr<pc::HostWait> MakeHostWait(pc::Scheduler& scheduler) override;

 private:
  pc::Nanos origin_;
  pc::Nanos now_ = 0;
};

}  // namespace host
