/*
 * Checks which key functions only look at the simulated keyboard buffer and which take keys out,
 * how the word left by Ctrl-Break is kept from callers, and how Alt key codes are mapped to
 * characters.
 */
#include "toolkit/keys.h"

#include <gtest/gtest.h>

#include "toolkit/alt_key_table.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

TEST(KeyPressed, ReportsAWaitingKeyAndLeavesIt) {
  ToolkitFixture f;
  EXPECT_EQ(KeyPressed(f.tk), 0);
  // The high byte is the scan code, the low byte the character, here 'a'.
  f.tm->keyboard().PushKey(0x1E61);
  EXPECT_EQ(KeyPressed(f.tk), 0x1E61);
  EXPECT_EQ(KeyPressed(f.tk), 0x1E61);
  EXPECT_EQ(GetKey(f.tk), 0x1E61);
  EXPECT_EQ(KeyPressed(f.tk), 0);
}

// A result of 0 does not prove the buffer empty: a poll that removes the break word reports 0
// although a key is waiting behind it.
TEST(KeyPressed, TakesCtrlBreakOutAndReportsNothing) {
  ToolkitFixture f;
  f.tm->keyboard().PressCtrlBreak();
  f.tm->keyboard().PushKey(0x1C0D);
  EXPECT_EQ(KeyPressed(f.tk), 0);
  EXPECT_EQ(KeyPressed(f.tk), 0x1C0D) << "the break word is gone, the next key waits";
}

// Only the break word is there at first, so GetKey must drop it and go on waiting for the key at
// 50 ms.
TEST(GetKey, NeverReturnsTheBreakWord) {
  ToolkitFixture f;
  f.tm->keyboard().PressCtrlBreak();
  f.tm.TypeKeys({0x3920}, 50 * pc::kMillisecond);
  uint16_t key = 0;
  f.tm.RunProgram([&] { key = GetKey(f.tk); }, pc::kSecond);
  EXPECT_EQ(key, 0x3920);
}

TEST(FlushKeys, EmptiesTheBufferBreakWordsIncluded) {
  ToolkitFixture f;
  f.tm->keyboard().PushKey(0x1E61);
  f.tm->keyboard().PressCtrlBreak();
  f.tm->keyboard().PushKey(0x3062);
  FlushKeys(f.tk);
  EXPECT_FALSE(f.tm->keyboard().HasKey());
}

TEST(TranslateAltKey, MapsEveryTableScanCodeAndNothingElse) {
  const std::pair<uint16_t, uint16_t> cases[] = {
      {0x1E00, 0xA0},   {0x1200, 0x82},   {0x1700, 0xA1}, {0x1800, 0xA2}, {0x1600, 0xA3},
      {0x3100, 0xA4},   {0x3200, 0xA5},   {0x2F00, 0x81}, {0x3000, 0x9A}, {0x7800, 0xAD},
      {0x7900, 0xA8},   {0x2C00, 0x2C00},  // Alt+Z: not in the table
      {0x4800, 0x4800},                    // cursor up
      {0x0000, 0x0000},                    // the table's end marker never matches
  };
  for (const auto& [key, expected] : cases)
    EXPECT_EQ(TranslateAltKey(key), expected) << std::hex << key;
  // Eleven entries match the eleven mapped codes above, so a new table entry needs a case there
  // too.
  size_t pairs = 0;
  while (AltKeyTable[pairs].scan != 0)
    ++pairs;
  EXPECT_EQ(pairs, 11u);
}

}  // namespace
}  // namespace toolkit
