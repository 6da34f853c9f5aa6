/*
 * Exercises the console's services beyond plain output: saving and restoring rectangles, cursor
 * shape, keyboard input, delays and the speaker. Results are checked at the machine's own level,
 * in video cells, port writes, cursor shape and elapsed machine time. Keys are scheduled with
 * TypeKeys and arrive as that time passes, so a blocking read is run as a program with a time
 * limit.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "console/console.h"
#include "console_fixture.h"
#include "pc/bios/key_words.h"

namespace console {
namespace {

// 80 x 25 cells of two bytes each.
static_assert(RectBytes({1, 1, 80, 25}) == 4000);

TEST_F(ConsoleTest, SavedRectangleHoldsCharacterThenAttributeAndRestores) {
  FillPattern();
  // 0-based cell (1, 2) is column 3, row 2, the rectangle's first cell; its unusual contents show
  // which byte comes first.
  tm->video().PutCell(1, 2, 'Q', 0x9C);
  const Rect rect{3, 2, 6, 4};  // 4 x 3 cells, (3,2) first
  std::array<uint8_t, 24> saved{};
  ASSERT_EQ(con.SaveRectangle(rect, saved), 1);
  EXPECT_EQ(saved[0], 'Q');
  EXPECT_EQ(saved[1], 0x9C);
  EXPECT_EQ(saved[2], PatternChar(1, 3));
  EXPECT_EQ(saved[8], PatternChar(2, 2)) << "second row starts after four cells";
  // Three rows of four cells take 24 bytes, so index 23 is the attribute of the last cell.
  EXPECT_EQ(saved[23], kPatternAttr);

  // No window was set, so the clear covers the whole screen and leaves 0x47 wherever the restore
  // does not write.
  con.SetBackgroundColour(kRed);
  con.ClearWindow();
  ASSERT_EQ(con.RestoreRectangle(rect, saved), 1);
  EXPECT_EQ(tm.Char(1, 2), 'Q');
  EXPECT_EQ(tm.Attr(1, 2), 0x9C);
  for (int row = 1; row < 4; ++row) {
    for (int col = 2; col < 6; ++col) {
      if (row == 1 && col == 2) continue;
      EXPECT_EQ(tm.Char(row, col), PatternChar(row, col)) << row << "," << col;
      EXPECT_EQ(tm.Attr(row, col), kPatternAttr) << row << "," << col;
    }
  }
  EXPECT_EQ(tm.Attr(1, 6), 0x47) << "right of the rectangle stays cleared";
  EXPECT_EQ(tm.Attr(4, 2), 0x47) << "below the rectangle stays cleared";
}

TEST_F(ConsoleTest, WholeScreenRoundTripsThroughFourThousandBytes) {
  FillPattern();
  std::vector<uint8_t> screen(4000);
  ASSERT_EQ(con.SaveRectangle({1, 1, 80, 25}, screen), 1);
  con.ClearWindow();
  ASSERT_EQ(con.RestoreRectangle({1, 1, 80, 25}, screen), 1);
  // This rectangle contains no cell, so the check covers the entire screen.
  ExpectPatternOutside({0, 0, -1, -1});
}

TEST_F(ConsoleTest, RectangleOffTheScreenOrTooSmallABufferIsRefused) {
  FillPattern();
  std::vector<uint8_t> buffer(4000, 0xEE);
  // The last entry has a valid rectangle of 20 cells but a buffer of 39 bytes, one short of the 40
  // it needs.
  const struct {
    Rect rect;
    size_t bytes;
  } refused[] = {
      {{0, 1, 10, 1}, 4000}, {{1, 1, 81, 1}, 4000}, {{1, 20, 1, 26}, 4000},
      {{5, 1, 4, 1}, 4000},  {{1, 1, 10, 2}, 39},
  };
  for (const auto& r : refused) {
    const std::span<uint8_t> part(buffer.data(), r.bytes);
    EXPECT_EQ(con.SaveRectangle(r.rect, part), 0);
    EXPECT_EQ(con.RestoreRectangle(r.rect, part), 0);
  }
  EXPECT_EQ(buffer[0], 0xEE) << "nothing saved";
  ExpectPatternOutside({0, 0, -1, -1});
}

TEST_F(ConsoleTest, CursorShapeNormalIsTheUnderlineOfTheDisplay) {
  const struct {
    uint8_t mode;
    uint16_t shape;
  } cases[] = {{3, 0x0607}, {7, 0x0B0C}};
  for (const auto& c : cases) {
    tm->video().SetMode(c.mode);
    // INT 10h function 01h with CX = 2000h hides the cursor. Without this, the shape left by
    // SetMode could pass the check even if CursorShapeNormal did nothing.
    pc::Regs hide;
    hide.ax = 0x0100;
    hide.cx = 0x2000;
    tm->Int86(0x10, hide);
    con.CursorShapeNormal();
    EXPECT_EQ(tm->video().CursorShape(), c.shape) << "mode " << int{c.mode};
  }
}

TEST_F(ConsoleTest, KeysWithoutACharacterArriveAsZeroThenTheScanCode) {
  EXPECT_FALSE(con.KeyWaiting());
  // F1, a grey cursor key in its 0xE0 form, and Alt+224 (a character 0xE0 without a scan code).
  tm.TypeKeys({0x1E61, pc::keys::F(1), 0x48E0, 0x00E0, pc::keys::kEnter}, pc::kMillisecond);
  // A key word has the scan code in its high byte and the character in its low byte. 0x48E0 has a
  // scan code, so it reads as 0 then 0x48, whereas 0x00E0 has none and reads as the single byte
  // 0xE0. Five keys thus give seven bytes.
  const std::vector<uint8_t> expected{'a', 0, 0x3B, 0, 0x48, 0xE0, 0x0D};
  std::vector<uint8_t> read;
  tm.RunProgram(
      [&] {
        for (size_t i = 0; i < expected.size(); ++i)
          read.push_back(con.ReadKey());
      },
      pc::kSecond);
  EXPECT_EQ(read, expected);
  EXPECT_EQ(tm.Row(0).substr(0, 3), "   ") << "no echo";

  tm.TypeKeys({pc::keys::F(10)});
  tm.RunFor(pc::kMillisecond);
  EXPECT_EQ(con.ReadKey(), 0);
  // One key takes two reads, so the console must report the pending second half as well as new
  // keys.
  EXPECT_TRUE(con.KeyWaiting()) << "the scan code after a 0 is waiting";
  EXPECT_EQ(con.ReadKey(), 0x44);
  EXPECT_FALSE(con.KeyWaiting());
}

TEST_F(ConsoleTest, ReadKeyWaitsForTheKey) {
  tm.TypeKeys({0x1E61}, 250 * pc::kMillisecond);
  const pc::Nanos start = tm.Now();
  tm.RunProgram([&] { EXPECT_EQ(con.ReadKey(), 'a'); }, pc::kSecond);
  // The match is exact: the read must return at the moment the key arrives, not at some later
  // poll.
  EXPECT_EQ(tm.Now() - start, 250 * pc::kMillisecond);
}

TEST_F(ConsoleTest, DelayWaitsExactlyTheMillisecondsAsked) {
  // Zero must not advance the time at all, and 65535 is the largest 16-bit count.
  for (unsigned ms : {0u, 1u, 10u, 600u, 3000u, 65535u}) {
    const pc::Nanos start = tm.Now();
    con.Delay(ms);
    EXPECT_EQ(tm.Now() - start, static_cast<pc::Nanos>(ms) * pc::kMillisecond) << ms << " ms";
  }
}

TEST_F(ConsoleTest, ToneProgramsTimerChannelTwoAndTheSpeakerGate) {
  // The divisor is the timer's clock of about 1193182 Hz divided by the pitch and cut, not
  // rounded: 1193182 / 440 = 2711.8 gives 2711.
  const struct {
    unsigned hertz;
    uint16_t divisor;
    unsigned sounding;
  } cases[] = {{400, 2982, 400}, {440, 2711, 440}, {1000, 1193, 1000}, {19, 62799, 19}};
  for (const auto& c : cases) {
    tm->PortOut(0x61, 0x0C);  // unrelated bits of the port must survive
    tm.ClearPortWrites();
    con.ToneOn(c.hertz);
    const std::vector<pc::PortWrite> timer = tm.PortWritesTo(0x42, 2);
    ASSERT_EQ(timer.size(), 3u) << c.hertz;
    EXPECT_EQ(timer[0].port, 0x43);
    // Control word for channel 2: low byte then high byte, square wave. The order matters, so 2711
    // (0x0A97) must go out as 0x97 and then 0x0A.
    EXPECT_EQ(timer[0].value, 0xB6);
    EXPECT_EQ(timer[1].port, 0x42);
    EXPECT_EQ(timer[1].value, c.divisor & 0xFF);
    EXPECT_EQ(timer[2].port, 0x42);
    EXPECT_EQ(timer[2].value, c.divisor >> 8);
    const std::vector<pc::PortWrite> gate = tm.PortWritesTo(0x61);
    ASSERT_EQ(gate.size(), 1u);
    // Bits 0 and 1 open the timer gate and the speaker: 0x0C | 0x03 = 0x0F. ToneOff clears just
    // those two.
    EXPECT_EQ(gate[0].value, 0x0F);
    EXPECT_EQ(tm->pit().SpeakerHertz(), c.sounding);

    tm.ClearPortWrites();
    con.ToneOff();
    const std::vector<pc::PortWrite> off = tm.PortWritesTo(0x61);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].value, 0x0C);
    EXPECT_EQ(tm->pit().SpeakerHertz(), 0u);
  }
}

TEST_F(ConsoleTest, ToneBelowTheTimersRangeIsIgnored) {
  // The divisor must fit in 16 bits. 18 Hz would need about 66287, while 19 Hz needs 62799 and is
  // the lowest pitch that works; 0 would also mean dividing by zero.
  for (unsigned hertz : {0u, 1u, 18u}) {
    tm.ClearPortWrites();
    con.ToneOn(hertz);
    EXPECT_TRUE(tm.PortWrites().empty()) << hertz;
    EXPECT_EQ(tm->pit().SpeakerHertz(), 0u);
  }
}

}  // namespace
}  // namespace console
