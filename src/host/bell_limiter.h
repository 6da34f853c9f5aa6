// How often the host terminal may sound its bell: a board that sends a thousand BELs (or a
// program that starts a thousand tones) rings it a few times a second, not a thousand times.
// Used by the terminal on the machine's clock.
#pragma once

#include "pc/core/time.h"

namespace host {

class BellLimiter {
 public:
  // A quarter of a second between two bells: at most four a second.
  static constexpr pc::Nanos kGap = 250 * pc::kMillisecond;

  // Whether a bell asked for at `now` sounds; one that does not is dropped, not delayed.
  bool Allow(pc::Nanos now) {
    if (rung_ && now - last_ < kGap) return false;
    rung_ = true;
    last_ = now;
    return true;
  }

 private:
  bool rung_ = false;
  pc::Nanos last_ = 0;
};

}  // namespace host
