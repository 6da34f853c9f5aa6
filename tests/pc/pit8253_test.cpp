/*
 * Checks the timer chip in virtual time: channel 0 as the source of IRQ 0, channel 2 as the
 * speaker tone, and the BIOS tick count that IRQ 0 drives. Tests program a divisor through the
 * ports, advance the clock with RunFor and compare ticks, counts or frequencies with values worked
 * out from the 1193182 Hz input clock.
 */
#include "pc/chips/pit8253.h"

#include <gtest/gtest.h>

#include "pc/bios/bios_data_area.h"
#include "support/test_machine.h"

namespace pc {
namespace {

// The control word selects low byte then high byte, so the order of the two data writes matters. A
// divisor of 0 stands for 65536.
void ProgramChannel0(Machine& m, uint16_t divisor) {
  m.PortOut(0x43, 0x34);
  m.PortOut(0x40, divisor & 0xFF);
  m.PortOut(0x40, divisor >> 8);
}

// Counts IRQ 0 deliveries through a hooked vector 8 over one virtual second.
int TicksInOneSecond(TestMachine& tm) {
  int ticks = 0;
  Machine& m = tm.machine();
  // This handler takes the place of the BIOS one, so it must send the EOI itself; without it IRQ 0
  // would stay in service and the count would stop at 1.
  m.SetVector(0x08, [&](Regs&) {
    ++ticks;
    m.PortOut(0x20, 0x20);
  });
  tm.RunFor(kSecond);
  return ticks;
}

TEST(Pit8253, PeriodFollowsTheDivisor) {
  struct Case {
    uint16_t divisor;
    Nanos period;
    int perSecond;
  };
  const Case cases[] = {
      {11932, PitClocksToNanos(11932), 99},  // 100.0 Hz: the 100th tick lands just after 1 s
      {65535, PitClocksToNanos(65535), 18},
      {0, PitClocksToNanos(65536), 18},
  };
  for (const Case& c : cases) {
    TestMachine tm;
    ProgramChannel0(tm.machine(), c.divisor);
    EXPECT_EQ(tm->pit().Channel0Period(), c.period) << c.divisor;
    EXPECT_EQ(TicksInOneSecond(tm), c.perSecond) << c.divisor;
  }
}

TEST(Pit8253, HundredHertzIsExactOverTime) {
  TestMachine tm;
  ProgramChannel0(tm.machine(), 11932);
  int ticks = 0;
  tm->SetVector(0x08, [&](Regs&) {
    ++ticks;
    tm->PortOut(0x20, 0x20);
  });
  tm.RunFor(60 * kSecond);
  // 1193182 / 11932 = 99.9985 Hz: the 6000th tick comes 0.9 ms after the minute
  EXPECT_EQ(ticks, 5999);
}

TEST(BiosTimer, CountsTicksAtEighteenPointTwoHertzAfterReprogrammingIsUndone) {
  TestMachine tm;
  Machine& m = tm.machine();
  const uint32_t start = m.memory().ReadDword(bda::kSegment, bda::kTickCount);
  tm.RunFor(10 * kSecond);
  EXPECT_EQ(m.memory().ReadDword(bda::kSegment, bda::kTickCount) - start, 182u);

  ProgramChannel0(m, 11932);
  tm.RunFor(kSecond);
  ProgramChannel0(m, 65535);
  // Sampled only after the slow rate is back, because the second at 100 Hz adds ticks of its own.
  // Ten seconds at 1193182 / 65535 = 18.2 Hz then give 182 whole ticks.
  const uint32_t before = m.memory().ReadDword(bda::kSegment, bda::kTickCount);
  tm.RunFor(10 * kSecond);
  EXPECT_EQ(m.memory().ReadDword(bda::kSegment, bda::kTickCount) - before, 182u);
}

TEST(BiosTimer, WrapsAtMidnight) {
  TestMachine tm;
  Machine& m = tm.machine();
  m.memory().WriteDword(bda::kSegment, bda::kTickCount, bda::kTicksPerDay - 1);
  // One tick takes about 54.9 ms, so 60 ms holds one tick and not two: the count goes from its
  // last value of the day to 0.
  tm.RunFor(60 * kMillisecond);
  EXPECT_EQ(m.memory().ReadDword(bda::kSegment, bda::kTickCount), 0u);
  EXPECT_EQ(m.memory().ReadByte(bda::kSegment, bda::kMidnight), 1);
}

TEST(Pit8253, SpeakerSoundsWhileGateAndDataAreOn) {
  TestMachine tm;
  Machine& m = tm.machine();
  m.PortOut(0x43, 0xB6);
  // The division gives 2711, and 1193182 / 2711 = 440.1, which reads back as 440.
  const uint16_t divisor = static_cast<uint16_t>(1193182 / 440);
  m.PortOut(0x42, divisor & 0xFF);
  m.PortOut(0x42, divisor >> 8);
  EXPECT_EQ(m.pit().SpeakerHertz(), 0u);
  m.PortOut(0x61, m.PortIn(0x61) | 0x03);
  EXPECT_EQ(m.pit().SpeakerHertz(), 440u);
  m.PortOut(0x61, m.PortIn(0x61) & ~0x03);
  EXPECT_EQ(m.pit().SpeakerHertz(), 0u);
}

TEST(Pit8253, LatchedCountReadsLowThenHigh) {
  TestMachine tm;
  Machine& m = tm.machine();
  ProgramChannel0(m, 1000);
  // 250 clocks off a count of 1000 leave 750. The extra nanosecond puts the latch just past the
  // 250th clock, clear of rounding in the conversion.
  tm.RunFor(PitClocksToNanos(250) + 1);
  m.PortOut(0x43, 0x00);
  const int low = m.PortIn(0x40);
  const int high = m.PortIn(0x40);
  EXPECT_EQ(low | (high << 8), 750);
}

}  // namespace
}  // namespace pc
