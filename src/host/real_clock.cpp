/*
 * Gives host time in nanoseconds since the clock was built: HostNow() reads it afresh, while Now()
 * stands still until AdvanceTo moves it forward.
 */
#include "host/real_clock.h"

#include <time.h>

#include "host/poll_loop.h"

namespace host {

namespace {
pc::Nanos MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<pc::Nanos>(ts.tv_sec) * pc::kSecond + ts.tv_nsec;
}
}  // namespace

RealClock::RealClock() : origin_(MonotonicNow()) {}

pc::Nanos RealClock::HostNow() const {
  return MonotonicNow() - origin_;
}

std::unique_ptr<pc::HostWait> RealClock::MakeHostWait(pc::Scheduler& scheduler) {
  return std::make_unique<PollLoop>(*this, scheduler);
}

}  // namespace host
