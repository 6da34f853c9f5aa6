/*
 * Times Delay and Beep on the simulated clock and reads the port writes that drive the speaker.
 * Lengths are in hundredths of a second, but the BIOS tick is about 55 ms, so the bounds leave
 * about a tick on either side.
 */
#include "toolkit/delay.h"

#include <gtest/gtest.h>

#include "pc/bios/bios_data_area.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

using pc::kMillisecond;

TEST(Delay, ZeroReturnsAtOnce) {
  ToolkitFixture f;
  const pc::Nanos start = f.tm.Now();
  f.tm.RunProgram([&] { Delay(f.tk, 0); }, pc::kSecond);
  EXPECT_EQ(f.tm.Now(), start);
}

TEST(Delay, WaitsAtLeastTheHundredthsOnTheClock) {
  ToolkitFixture f;
  const pc::Nanos start = f.tm.Now();
  f.tm.RunProgram([&] { Delay(f.tk, 50); }, 2 * pc::kSecond);
  const pc::Nanos waited = f.tm.Now() - start;
  EXPECT_GE(waited, 450 * kMillisecond) << "the clock moves in 55 ms ticks";
  EXPECT_LE(waited, 560 * kMillisecond);
}

TEST(Delay, RunsAcrossMidnight) {
  ToolkitFixture f;
  // The last tick of the day: 23:59:59.9x.
  f.tm->memory().WriteDword(pc::bda::kSegment, pc::bda::kTickCount, pc::bda::kTicksPerDay - 1);
  ReadClock(f.tk);
  // Confirms that the tick count set above is in the last second of the day; otherwise the delay
  // might not cross midnight.
  ASSERT_EQ(f.tk.clock.clockHour, 23);
  ASSERT_EQ(f.tk.clock.clockSecond, 59);
  f.tm.RunProgram([&] { Delay(f.tk, 10); }, pc::kSecond);
  ReadClock(f.tk);
  EXPECT_EQ(f.tk.clock.clockHour, 0);
  EXPECT_EQ(f.tk.clock.clockMinute, 0);
  EXPECT_EQ(f.tk.clock.clockSecond, 0);
  EXPECT_LE(f.tm.Now(), 300 * kMillisecond) << "midnight did not make it wait a day";
}

TEST(Beep, SoundsForItsLengthThenStops) {
  ToolkitFixture f;
  f.tm.ClearPortWrites();
  const pc::Nanos start = f.tm.Now();
  f.tm.RunProgram([&] { Beep(f.tk, 400, 20); }, pc::kSecond);
  EXPECT_GE(f.tm.Now() - start, 150 * kMillisecond);
  EXPECT_EQ(f.tm->PortIn(0x61) & 0x03, 0);
  const std::vector<pc::PortWrite> timer = f.tm.PortWritesTo(0x42, 2);
  ASSERT_EQ(timer.size(), 3u);
  // After the mode write come the low and high divisor bytes: 1193280 / 400 = 2983, sent as 0xA7
  // then 0x0B.
  EXPECT_EQ(timer[1].value | timer[2].value << 8, 1193280 / 400);
  const std::vector<pc::PortWrite> speaker = f.tm.PortWritesTo(0x61);
  ASSERT_EQ(speaker.size(), 2u);
  // Bits 0 and 1 of port 0x61 gate timer 2 and the speaker; both go on, then off.
  EXPECT_EQ(speaker[0].value & 0x03, 0x03);
  EXPECT_EQ(speaker[1].value & 0x03, 0x00);
}

}  // namespace
}  // namespace toolkit
