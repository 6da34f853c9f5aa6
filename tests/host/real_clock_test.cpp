// A machine on the host's real clock: it waits in the poll loop the clock makes.
#include "host/real_clock.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/poll_loop.h"
#include "pc/machine/machine.h"

namespace host {
namespace {

// Port accesses between two waits read no host clock; a wake-up reads it for its timeout and
// once for the catch-up.
TEST(Machine, TheRealClockIsReadPerWakeUpNotPerPortAccess) {
  struct CountingClock final : pc::Clock {
    pc::Nanos Now() const override { return real.Now(); }
    pc::Nanos HostNow() const override {
      ++reads;
      return real.HostNow();
    }
    bool IsVirtual() const override { return false; }
    void AdvanceTo(pc::Nanos when) override { real.AdvanceTo(when); }
    std::unique_ptr<pc::HostWait> MakeHostWait(pc::Scheduler& scheduler) override {
      return std::make_unique<PollLoop>(*this, scheduler);
    }
    RealClock real;
    mutable int reads = 0;
  };
  auto owned = std::make_unique<CountingClock>();
  CountingClock* clock = owned.get();
  pc::Machine machine(std::move(owned));
  const int before = clock->reads;
  for (int i = 0; i < 1000; ++i)
    machine.PortIn(0x61);
  EXPECT_EQ(clock->reads, before);
  const uint64_t wakeUps = machine.wakeUps();
  machine.Sleep(pc::kMillisecond);
  EXPECT_GE(machine.Now(), pc::kMillisecond);
  EXPECT_LE(clock->reads - before, 1 + 2 * static_cast<int>(machine.wakeUps() - wakeUps));
}

}  // namespace
}  // namespace host
