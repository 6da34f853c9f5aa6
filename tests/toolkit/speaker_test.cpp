/*
 * Checks the speaker and clock routines by their effects on the simulated hardware: the recorded
 * writes to the timer ports, the bits of port 61h, and the time fields computed from the BIOS tick
 * count.
 */
#include "toolkit/speaker.h"

#include <gtest/gtest.h>

#include "toolkit_fixture.h"

namespace toolkit {
namespace {

std::vector<std::pair<uint16_t, uint8_t>> Writes(ToolkitFixture& f) {
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  // The range covers ports 42h and 43h together, which keeps the order between command and data
  // writes.
  for (const pc::PortWrite& w : f.tm.PortWritesTo(0x42, 2))
    writes.emplace_back(w.port, w.value);
  return writes;
}

TEST(SpeakerFrequency, LoadsChannelTwoWithTheDivisor) {
  struct Case {
    uint16_t hertz;
    uint16_t divisor;
  };
  // The command byte comes first, then the divisor's low and high bytes: 1193 is 04A9h, sent as
  // A9, 04. At 19 Hz the divisor still fits in 16 bits; at 18 Hz it would exceed 65535.
  for (const Case& c : {Case{1000, 1193}, Case{400, 2983}, Case{19, 62804}, Case{65535, 18}}) {
    ToolkitFixture f;
    f.tm.ClearPortWrites();
    SpeakerFrequency(f.tk, c.hertz);
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {
        {0x43, 0xB6}, {0x42, c.divisor & 0xFF}, {0x42, c.divisor >> 8}};
    EXPECT_EQ(Writes(f), expected) << c.hertz;
  }
}

TEST(SpeakerFrequency, RefusesWhatTheDivisorCannotHold) {
  ToolkitFixture f;
  f.tm.ClearPortWrites();
  SpeakerFrequency(f.tk, 18);
  SpeakerFrequency(f.tk, 0);
  EXPECT_TRUE(Writes(f).empty());
}

TEST(Speaker, OnAndOffChangeOnlyTheGateAndDataBits) {
  ToolkitFixture f;
  f.tm->PortOut(0x61, 0x0C);  // other bits of the port stay as they are
  SpeakerOn(f.tk);
  EXPECT_EQ(f.tm->PortIn(0x61) & 0x0F, 0x0F);
  SpeakerOff(f.tk);
  EXPECT_EQ(f.tm->PortIn(0x61) & 0x0F, 0x0C);
}

TEST(ReadClock, StoresTheTimeOfDay) {
  ToolkitFixture f;
  // 14:25:36.52 in BIOS ticks at 1193182 / 65536 Hz.
  f.tm->memory().WriteDword(0x40, 0x6C, 945583);
  ReadClock(f.tk);
  EXPECT_EQ(f.tk.clock.clockHour, 14);
  EXPECT_EQ(f.tk.clock.clockMinute, 25);
  EXPECT_EQ(f.tk.clock.clockSecond, 36);
  EXPECT_EQ(f.tk.clock.clockHundredths, 52);
}

}  // namespace
}  // namespace toolkit
