// A clock that behaves as the real one (the machine reads the host's time once a wake-up)
// but whose host time the test sets: a wake-up that comes late, or a hold that has passed,
// without waiting for either. It makes no host wait, so a wait ends at once.
#pragma once

#include "pc/core/clock.h"

namespace vek::testing {

class SetHostClock final : public pc::Clock {
 public:
  pc::Nanos Now() const override { return now_; }
  pc::Nanos HostNow() const override { return host; }
  bool IsVirtual() const override { return false; }
  void AdvanceTo(pc::Nanos when) override {
    if (when > now_) now_ = when;
  }

  pc::Nanos host = 0;  // what the host's clock says

 private:
  pc::Nanos now_ = 0;
};

}  // namespace vek::testing
