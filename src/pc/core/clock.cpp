/*
 * Reads the host's monotonic clock and reports it relative to the RealClock's construction, so its
 * time starts near zero.
 */
#include "pc/core/clock.h"

#include <time.h>

namespace pc {

namespace {
Nanos MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}
}  // namespace

RealClock::RealClock() : origin_(MonotonicNow()) {}

Nanos RealClock::HostNow() const {
  return MonotonicNow() - origin_;
}

}  // namespace pc
