/*
 * Checks the file name rule and the line editor of the monitor. The name checks are plain calls,
 * but EditLine runs as a program on the simulated machine, so its keys are queued first and must
 * end with Enter or Esc. The editor changes the caller's buffer in place and draws the field at
 * the console's cursor. After Enter it returns the cursor's position in the text, not the text's
 * length, and after Esc it returns -1.
 */
#include "vekmon/core/line_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/bios/key_words.h"
#include "vekmon/monitor_fixture.h"

namespace vekmon {
namespace {

// The results are 0 for a usable name, 1 for a bad character or second dot, 2 for too long and 3
// for empty. Without a dot 8 characters pass and 9 do not; with one, ten characters before the dot
// still pass at 12 in all.
TEST(CheckFileName, PlainDosNames) {
  struct Case {
    const char* name;
    int result;
  };
  const Case cases[] = {
      {"", 3},
      {"ABCDEFGHI", 2},
      {"A.B.X", 1},
      {"TEST.HEX", 0},
      {"TE ST", 1},
      {"ABCDEFGHIJ.X", 0},
      {"vek.cfg", 0},
      {"A:B", 1},
      {"C:\\X.CFG", 1},
      {"ABCDEFGHIJKLM.X", 2},
      {"!#$%&'()-^_`{}~@", 2},
      {"!#$%&'()", 0},
      {"ABC DEFGHIJ", 2},  // too long wins over the bad character
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckFileName(c.name), c.result) << c.name;
}

class EditLineTest : public ::testing::Test {
 protected:
  int Edit(char* buffer, int width, bool clear, const std::vector<uint16_t>& keys) {
    f.tm.TypeKeys(keys);
    int result = 0;
    // The time limit bounds an edit whose keys do not end it.
    f.tm.RunProgram([&] { result = EditLine(f.m, buffer, width, clear, false); }, pc::kSecond);
    return result;
  }
  std::vector<uint16_t> Text(const std::string& text) {
    std::vector<uint16_t> keys;
    for (char c : text)
      keys.push_back(pc::keys::ForChar(static_cast<uint8_t>(c)));
    return keys;
  }
  MonitorFixture f;
};

TEST_F(EditLineTest, AFullFieldIgnoresMoreInBothModes) {
  for (bool insert : {false, true}) {
    char buffer[13] = {};
    f.con.GoTo(10, 5);
    auto keys = Text("ABCDEFGHIJKLX");
    // Insert goes in front of the text, so the whole line is typed in the other mode. Either way
    // the thirteenth character, X, finds the 12 cells taken and is dropped.
    if (insert) keys.insert(keys.begin(), pc::keys::kInsert);
    keys.push_back(pc::keys::kEnter);
    EXPECT_EQ(Edit(buffer, 12, true, keys), 12);
    EXPECT_STREQ(buffer, "ABCDEFGHIJKL");
  }
}

TEST_F(EditLineTest, CursorStaysOnTheLastCellOfAFullField) {
  char buffer[13] = {};
  f.con.GoTo(10, 5);
  auto keys = Text("ABCDEFGHIJKL");
  keys.push_back(pc::keys::kEnter);
  int column = 0;
  f.tm.TypeKeys(keys);
  f.tm.RunProgram(
      [&] {
        EditLine(f.m, buffer, 12, true, false);
        // The column is read inside the program, directly after the edit, before anything else can
        // move the cursor.
        column = f.con.WhereColumn();
      },
      pc::kSecond);
  // The field starts at column 10, so its twelfth cell is column 21; the cursor must not step out
  // to 22.
  EXPECT_EQ(column, 10 + 11);
}

TEST_F(EditLineTest, OverwriteReplacesOneCharacterAndKeepsTheRest) {
  char buffer[13] = "TEST.HEX";
  // Editing starts behind the text at position 8. Three steps left reach the H at 5, B replaces
  // it, and the cursor ends at 6, which is the result.
  auto keys = std::vector<uint16_t>{pc::keys::kLeft, pc::keys::kLeft, pc::keys::kLeft};
  for (uint16_t k : Text("B"))
    keys.push_back(k);
  keys.push_back(pc::keys::kEnter);
  EXPECT_EQ(Edit(buffer, 12, false, keys), 6);
  EXPECT_STREQ(buffer, "TEST.BEX");
  // The field is padded with blanks to its full width of 12.
  EXPECT_EQ(f.tm.Row(0).substr(0, 12), "TEST.BEX    ");
}

TEST_F(EditLineTest, InsertBackspaceAndDelete) {
  char buffer[13] = "ABCD";
  // The cursor goes from 4 to 2, then to 4 after x and y, and back to 3 with Backspace. Delete
  // takes the C under it without moving it, so the result is 3.
  std::vector<uint16_t> keys = {pc::keys::kLeft, pc::keys::kLeft, pc::keys::kInsert};
  for (uint16_t k : Text("xy"))
    keys.push_back(k);                   // ABxyCD
  keys.push_back(pc::keys::kBackspace);  // ABxCD
  keys.push_back(pc::keys::kDelete);     // ABxD
  keys.push_back(pc::keys::kEnter);
  EXPECT_EQ(Edit(buffer, 12, false, keys), 3);
  EXPECT_STREQ(buffer, "ABxD");
}

TEST_F(EditLineTest, EdgesDoNothingAndEscKeepsWhatWasTyped) {
  char buffer[13] = "AB";
  // Delete has nothing to remove behind the last character, and Home does not move the cursor: the
  // C that follows is appended, not written over the A.
  std::vector<uint16_t> keys = {pc::keys::kDelete, pc::keys::kHome};
  for (uint16_t k : Text("C"))
    keys.push_back(k);
  keys.push_back(pc::keys::kEsc);
  EXPECT_EQ(Edit(buffer, 12, false, keys), -1);
  EXPECT_STREQ(buffer, "ABC");

  char empty[13] = {};
  // Backspace at the start changes nothing, and an empty line accepted with Enter gives 0, which
  // keeps it distinct from Esc.
  EXPECT_EQ(Edit(empty, 12, true, {pc::keys::kBackspace, pc::keys::kEnter}), 0);
  EXPECT_STREQ(empty, "");
}

}  // namespace
}  // namespace vekmon

namespace vekmon {
namespace {

struct EditCase {
  const char* start;
  int width;
  bool clear;
  bool appendCr;
  std::vector<uint16_t> keys;
  // The cursor's position at Enter, plus one when a carriage return was appended.
  int result;
  const char* text;
  const char* field;  // the field on the screen afterwards, or nullptr
};

// In a full field Right stops on the last cell, which is why z replaces the E. Insert mode drops a
// character when the field is full: ABCD takes the x at the front, then ignores the y, and the
// result stays 1. With clear set, the old text is gone before the first key.
TEST_F(EditLineTest, CursorKeysInsertModeAndTheAppendedCarriageReturn) {
  using namespace pc::keys;
  const uint16_t x = ForChar('x'), y = ForChar('y'), z = ForChar('z');
  const EditCase cases[] = {
      {"ABC", 8, false, true, {kEnter}, 4, "ABC\r", nullptr},
      // A full field has no room for the CR: the text stays terminated inside the buffer.
      {"ABCDE", 5, false, true, {kEnter}, 5, "ABCDE", "ABCDE"},
      // Left from the position after a full field drops to the last cell first.
      {"ABCDE", 5, false, false, {kLeft, x, kEnter}, 4, "ABCxE", "ABCxE"},
      {"AB", 5, false, false, {kRight, kRight, ForChar('C'), kEnter}, 3, "ABC", "ABC  "},
      {"ABCDE",
       5,
       false,
       false,
       {kLeft, kLeft, kLeft, kLeft, kRight, kRight, kRight, kRight, kRight, kRight, z, kEnter},
       5,
       "ABCDz",
       "ABCDz"},
      {"ABCDE", 5, false, false, {kInsert, kLeft, x, kEnter}, 3, "ABCDE", "ABCDE"},
      {"ABCD",
       5,
       false,
       false,
       {kInsert, kLeft, kLeft, kLeft, kLeft, x, y, kEnter},
       1,
       "xABCD",
       "xABCD"},
      {"ABCD", 5, false, false, {kLeft, kLeft, kBackspace, kEnter}, 1, "ACD", "ACD  "},
      {"AB", 5, false, false, {F(1), kUp, kPageDown, ForChar('C'), kEnter}, 3, "ABC", "ABC  "},
      // The grey cursor pad's Left carries 0xE0 as its character.
      {"AB", 5, false, false, {0x4BE0, x, kEnter}, 2, "Ax", "Ax   "},
      {"", 5, true, false, {kTab, Ctrl('a'), kEnter}, 2, "\t\x01", nullptr},
      {"OLD", 5, true, false, {ForChar('N'), kEnter}, 1, "N", "N    "},
  };
  for (const EditCase& c : cases) {
    // The cases share one fixture, so each begins with the full window and an empty screen.
    f.con.SetWindow(1, 1, 80, 25);
    f.con.ClearWindow();
    char buffer[16];
    // The marker bytes show a write past the terminator. The 16-byte buffer leaves room for the
    // checked marker up to a width of 14.
    std::memset(buffer, '#', sizeof buffer);
    std::snprintf(buffer, c.width + 1, "%s", c.start);
    f.con.GoTo(10, 5);
    f.tm.TypeKeys(c.keys);
    int result = 0;
    f.tm.RunProgram([&] { result = EditLine(f.m, buffer, c.width, c.clear, c.appendCr); },
                    pc::kSecond);
    EXPECT_EQ(result, c.result) << c.start;
    EXPECT_STREQ(buffer, c.text) << c.start;
    EXPECT_EQ(buffer[c.width + 1], '#') << "nothing written beyond width + 1";
    if (c.field) {
      // The console counts from 1 and the captured rows from 0, so column 10 of row 5 is offset 9
      // of Row(4).
      EXPECT_EQ(f.tm.Row(4).substr(9, c.width), c.field) << c.start;
    }
  }
}

}  // namespace
}  // namespace vekmon
