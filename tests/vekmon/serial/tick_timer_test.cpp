#include "vekmon/serial/tick_timer.h"

#include <gtest/gtest.h>

#include "pc/bios/bios_data_area.h"
#include "support/test_machine.h"

namespace vekmon {
namespace {

class TickTimerTest : public ::testing::Test {
 protected:
  pc::TestMachine tm;
  TickCounters counters;
  TickState state;
};

TEST_F(TickTimerTest, ChainsToTheBiosHandlerOnTicks5_11_16_22_27) {
  std::vector<int> chained;
  int tick = 0;
  // A stand-in for the BIOS handler that records on which of our ticks it runs.
  tm->SetVector(0x08, [&](pc::Regs&) {
    chained.push_back(tick);
    tm->PortOut(0x20, 0x20);
  });
  SetTickTimer(tm.machine(), counters, state, true);
  pc::InterruptHandler ours = tm->GetVector(0x08);
  tm->SetVector(0x08, [&](pc::Regs& r) {
    ++tick;
    ours(r);
  });
  tm.RunFor(275 * pc::kMillisecond + pc::kMillisecond);
  EXPECT_EQ(chained, (std::vector<int>{5, 11, 16, 22, 27}));
}

TEST_F(TickTimerTest, ProgramsTheTimerOnAndOffAndRestoresTheVector) {
  tm.ClearPortWrites();
  SetTickTimer(tm.machine(), counters, state, true);
  auto writes = tm.PortWritesTo(0x40, 4);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].value, 0x34);
  EXPECT_EQ(writes[1].value, 0x9C);
  EXPECT_EQ(writes[2].value, 0x2E);
  EXPECT_EQ(tm->pit().Channel0Divisor(), 11932u);

  tm.ClearPortWrites();
  SetTickTimer(tm.machine(), counters, state, false);
  writes = tm.PortWritesTo(0x40, 4);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[1].value, 0xFF);
  EXPECT_EQ(writes[2].value, 0xFF);
  EXPECT_EQ(tm->pit().Channel0Divisor(), 65535u);

  // The BIOS handler is back: the tick count advances at the BIOS rate.
  const uint32_t before = tm->memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount);
  counters.WaitTicks = 50;
  tm.RunFor(pc::kSecond);
  EXPECT_EQ(tm->memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount) - before, 18u);
  EXPECT_EQ(counters.WaitTicks, 50) << "the counters stand still while the tick is off";
}

TEST_F(TickTimerTest, CountersRunDownOncePerTickAndStopAtZero) {
  SetTickTimer(tm.machine(), counters, state, true);
  counters.SendTimeout = 10;
  counters.WaitTicks = 3;
  tm.RunFor(pc::PitClocksToNanos(10 * kTickDivisor));
  EXPECT_EQ(counters.SendTimeout, 0u);
  EXPECT_EQ(counters.WaitTicks, 0);
  tm.RunFor(pc::kSecond);
  EXPECT_EQ(counters.WaitTicks, 0) << "no wrap to 65535";
  SetTickTimer(tm.machine(), counters, state, false);
}

TEST_F(TickTimerTest, TheTimeOfDayKeepsRunningWhileTheTickIsOn) {
  const uint32_t before = tm->memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount);
  SetTickTimer(tm.machine(), counters, state, true);
  tm.RunFor(11 * pc::kSecond);
  const uint32_t ticks = tm->memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount) - before;
  EXPECT_NEAR(ticks, 200, 1);  // 18.18 a second
}

TEST_F(TickTimerTest, WaitForTicksWaitsTenMillisecondsATick) {
  SetTickTimer(tm.machine(), counters, state, true);
  const pc::Nanos start = tm.Now();
  WaitForTicks(tm.machine(), counters, 100);
  EXPECT_NEAR(static_cast<double>(tm.Now() - start), 1e9, 1.1e7);
}

TEST_F(TickTimerTest, AWaitSleepsThroughTheTicksBeforeItsLastOne) {
  SetTickTimer(tm.machine(), counters, state, true);
  const uint64_t before = tm->wakeUps();
  WaitForTicks(tm.machine(), counters, 100);
  EXPECT_EQ(tm->wakeUps() - before, 1u) << "one wake-up for the tick that ends the wait";
  counters.SendTimeout = 10;
  counters.WaitTicks = 30;
  while (counters.SendTimeout != 0)
    tm->Idle();
  EXPECT_EQ(counters.WaitTicks, 20) << "the smaller running counter sets the wake-up";
  SetTickTimer(tm.machine(), counters, state, false);
}

// After a key the gate and the send's time-out run; the terminal loop's wait for the next key
// wakes for neither, and finds both counted down when the key comes.
TEST_F(TickTimerTest, AWaitForInputSleepsThroughTheCountersAndFindsThemExact) {
  SetTickTimer(tm.machine(), counters, state, true);
  counters.WaitTicks = 3;
  counters.SendTimeout = 10;
  bool key = false;
  tm->scheduler().Schedule(tm.Now() + 200 * pc::kMillisecond, [&key] { key = true; });
  const uint64_t before = tm->wakeUps();
  while (!key)
    WaitForInput(tm.machine(), state);
  EXPECT_EQ(tm->wakeUps() - before, 1u) << "one wake-up: the key's";
  EXPECT_EQ(counters.WaitTicks, 0);
  EXPECT_EQ(counters.SendTimeout, 0u);
  counters.WaitTicks = 5;
  WaitForTicks(tm.machine(), counters, 5);
  EXPECT_EQ(counters.WaitTicks, 0) << "a wait for ticks still wakes for them";
  // A key held back in the buffer by the gate: the tick that opens the gate ends the wait.
  counters.WaitTicks = 3;
  tm->keyboard().PushKey(0x2D78);
  const pc::Nanos start = tm.Now();
  while (counters.WaitTicks != 0)
    WaitForInput(tm.machine(), state);
  EXPECT_LE(tm.Now() - start, 31 * pc::kMillisecond);
  SetTickTimer(tm.machine(), counters, state, false);
}

// The program takes no key before the gate's tick while a key waits behind the counting gate:
// keys typed meanwhile can wait for that tick. At any other time, and outside the wait for
// input, they end the wait as they come.
TEST_F(TickTimerTest, TypedKeysWaitForTheGatesTickOnlyWhileAKeyWaitsBehindIt) {
  SetTickTimer(tm.machine(), counters, state, true);
  struct Case {
    bool keyWaiting;
    uint16_t gateTicks;
    bool canWait;
  };
  for (const Case c : {Case{true, 3, true}, Case{false, 3, false}, Case{true, 0, false}}) {
    counters.WaitTicks = c.gateTicks;
    if (c.keyWaiting) tm->keyboard().PushKey(0x2D78);
    bool canWait = !c.canWait;
    tm->scheduler().Schedule(tm.Now() + pc::kMillisecond, [&] { canWait = tm->InputCanWait(); });
    WaitForInput(tm.machine(), state);
    EXPECT_EQ(canWait, c.canWait) << "key waiting " << c.keyWaiting << ", gate " << c.gateTicks;
    EXPECT_FALSE(tm->InputCanWait()) << "outside the wait for input";
    for (pc::Regs r; tm->keyboard().HasKey();) {
      r.ax = 0;
      tm->Int86(0x16, r);
    }
  }
  SetTickTimer(tm.machine(), counters, state, false);
  EXPECT_FALSE(tm->InputCanWait()) << "with the tick off";
}

}  // namespace
}  // namespace vekmon
