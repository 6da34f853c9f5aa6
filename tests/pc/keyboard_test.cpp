/*
 * Drives the keyboard from both ends: keys go in as words pushed at once or as text typed on the
 * virtual clock, and come out through interrupt 16h or the console functions of 21h. A key word
 * holds the scan code in its high byte and the character in its low byte. Reads that have to wait
 * run inside RunProgram, whose time limit ends a wait for a key that never comes.
 */
#include "pc/bios/keyboard.h"

#include <gtest/gtest.h>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/key_words.h"
#include "support/test_machine.h"

namespace pc {
namespace {

// Returns the registers as the handler leaves them: the key in ax, and for function 01h the zero
// flag, set when no key waits.
Regs Int16(Machine& m, uint8_t function) {
  Regs r;
  r.set_ah(function);
  m.Int86(0x16, r);
  return r;
}

TEST(Keyboard, Int16TestsWithoutRemovingAndReadsInOrder) {
  TestMachine tm;
  EXPECT_TRUE(Int16(tm.machine(), 0x01).zero());
  tm->keyboard().PushKey(keys::F(1));
  tm->keyboard().PushKey(0x1E61);
  Regs peek = Int16(tm.machine(), 0x01);
  EXPECT_FALSE(peek.zero());
  EXPECT_EQ(peek.ax, keys::F(1));
  EXPECT_EQ(Int16(tm.machine(), 0x00).ax, keys::F(1));
  EXPECT_EQ(Int16(tm.machine(), 0x00).ax, 0x1E61);
  EXPECT_TRUE(Int16(tm.machine(), 0x01).zero());
}

TEST(Keyboard, ReadWaitsForAKeyOnTheVirtualClock) {
  TestMachine tm;
  tm.TypeText("x", 250 * kMillisecond);
  const Nanos start = tm.Now();
  Regs r;
  tm.RunProgram([&] { r = Int16(tm.machine(), 0x00); }, kSecond);
  EXPECT_EQ(r.ax, 0x2D78);
  EXPECT_EQ(tm.Now() - start, 250 * kMillisecond);
}

// A BIOS ring of sixteen words holds fifteen keys, as one place stays free to tell full from
// empty.
TEST(Keyboard, BufferHoldsFifteenKeysAndRefusesMore) {
  TestMachine tm;
  for (int i = 0; i < 15; ++i)
    EXPECT_TRUE(tm->keyboard().PushKey(0x1E61));
  EXPECT_FALSE(tm->keyboard().PushKey(0x3062));
  EXPECT_EQ(tm->keyboard().Room(), 0u);
}

// The text has 43 characters and the buffer room for 15, so the rest must wait until the program's
// reads make room.
TEST(Keyboard, TypedTextLongerThanTheBufferArrivesWhole) {
  TestMachine tm;
  const std::string text = "the quick brown fox jumps over the lazy dog";
  tm.TypeText(text);
  std::string got;
  tm.RunProgram(
      [&] {
        while (got.size() < text.size())
          got += static_cast<char>(Int16(tm.machine(), 0x00).al());
      },
      kSecond);
  EXPECT_EQ(got, text);
}

TEST(Keyboard, CtrlBreakIsStoredAsAZeroWordAndSetsTheBreakFlag) {
  TestMachine tm;
  int breaks = 0;
  tm->SetVector(0x1B, [&](Regs&) { ++breaks; });
  tm->keyboard().PressCtrlBreak();
  EXPECT_EQ(breaks, 1);
  // The stored word is zero, so the zero flag, not ax, must tell that a key waits.
  Regs peek = Int16(tm.machine(), 0x01);
  EXPECT_FALSE(peek.zero());
  EXPECT_EQ(peek.ax, 0x0000);
  EXPECT_EQ(tm->memory().ReadByte(bda::kSegment, bda::kBreakFlag) & 0x80, 0x80);
}

TEST(DosConsole, KeysWithoutACharacterReadAsZeroThenScanCode) {
  TestMachine tm;
  tm->keyboard().PushKey(keys::F(10));
  tm->keyboard().PushKey(0x1E61);
  std::vector<uint8_t> got;
  // Two keys take three reads: F10 is 0x4400, giving 0 and then 0x44.
  for (int i = 0; i < 3; ++i) {
    Regs r;
    r.set_ah(0x07);
    tm->Int86(0x21, r);
    got.push_back(r.al());
  }
  EXPECT_EQ(got, (std::vector<uint8_t>{0x00, 0x44, 'a'}));
}

TEST(DosConsole, LineInputEchoesEditsAndEndsWithCr) {
  TestMachine tm;
  tm.TypeText("abx\bc\r");
  // The first byte is the room including the CR, so 5 allows four characters. The second byte
  // returns the length without the CR: x is rubbed out, leaving three.
  uint8_t buffer[8] = {5};
  Regs r;
  r.set_ah(0x0A);
  r.data = buffer;
  tm.RunProgram([&] { tm->Int86(0x21, r); }, kSecond);
  EXPECT_EQ(buffer[1], 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 2), 4), "abc\r");
  EXPECT_EQ(tm.Row(0).substr(0, 4), "abc ");
}

TEST(DosConsole, LineInputRefusesMoreThanTheBufferHolds) {
  TestMachine tm;
  tm.TypeText("abcdef\r");
  // Room for three characters and the CR: d, e and f are refused, yet the CR still ends the line.
  uint8_t buffer[8] = {4};
  Regs r;
  r.set_ah(0x0A);
  r.data = buffer;
  tm.RunProgram([&] { tm->Int86(0x21, r); }, kSecond);
  EXPECT_EQ(buffer[1], 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 2), 4), "abc\r");
}

TEST(KeyWords, UsLayoutCharactersAndControlKeys) {
  struct Case {
    uint8_t ch;
    uint16_t word;
  };
  // 0x81 is on no key of this layout, so its scan code is 0.
  const Case cases[] = {{'a', 0x1E61},  {'A', 0x1E41},  {'1', 0x0231},  {'!', 0x0221},
                        {' ', 0x3920},  {'~', 0x297E},  {'\r', 0x1C0D}, {0x1B, 0x011B},
                        {0x08, 0x0E08}, {0x01, 0x1E01}, {0x1A, 0x2C1A}, {0x81, 0x0081}};
  for (const Case& c : cases)
    EXPECT_EQ(keys::ForChar(c.ch), c.word) << int(c.ch);
  EXPECT_EQ(keys::ShiftF(1), 0x5400);
  EXPECT_EQ(keys::CtrlF(1), 0x5E00);
  EXPECT_EQ(keys::AltF(10), 0x7100);
  EXPECT_EQ(keys::F(12), 0x8600);
  EXPECT_EQ(keys::Alt('b'), 0x3000);
  EXPECT_EQ(keys::Alt('1'), 0x7800);
  EXPECT_EQ(keys::Alt('0'), 0x8100);
}

}  // namespace
}  // namespace pc
