/*
 * Tests the check of a typed file name and the one-line editor. CheckFileName is called directly
 * with a table of names. EditLine reads its keys from the emulated keyboard, so the keys are
 * queued first and the editor then runs as a program on the test machine, working on the caller's
 * buffer in place. The results are the returned number, the buffer and, in two tests, the screen
 * or cursor.
 */
#include "vekmon/screens/line_input.h"

#include <gtest/gtest.h>

#include "pc/key_words.h"
#include "vekmon/monitor_fixture.h"

namespace vekmon {
namespace {

TEST(CheckFileName, PlainDosNames) {
  struct Case {
    const char* name;
    int result;
  };
  // The results are 0 for an accepted name, 1 for a bad character or a second dot, 2 for too long
  // and 3 for empty. Without a dot, nine characters are already too many. With one, "ABCDEFGHIJ.X"
  // passes although ten characters stand before the dot.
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
  // The number returned is the cursor's position in the text, not the text's length, and -1 after
  // ESC. The buffer needs width + 1 bytes for the terminator.
  int Edit(char* buffer, int width, bool clear, const std::vector<uint16_t>& keys) {
    f.tm.TypeKeys(keys);
    int result = 0;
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
    // Thirteen letters for a field of twelve: the X must be dropped, or it would overwrite the
    // terminator in the last byte of the buffer.
    auto keys = Text("ABCDEFGHIJKLX");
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
        column = f.con.WhereColumn();
      },
      pc::kSecond);
  // The field begins at column 10 and has 12 cells, so its last cell is column 21. The cursor must
  // not step out to 22.
  EXPECT_EQ(column, 10 + 11);
}

TEST_F(EditLineTest, OverwriteReplacesOneCharacterAndKeepsTheRest) {
  char buffer[13] = "TEST.HEX";
  // Editing starts behind the last character, at position 8. Three steps left reach 5, the H; B
  // replaces it and moves on to 6, the value returned.
  auto keys = std::vector<uint16_t>{pc::keys::kLeft, pc::keys::kLeft, pc::keys::kLeft};
  for (uint16_t k : Text("B"))
    keys.push_back(k);
  keys.push_back(pc::keys::kEnter);
  EXPECT_EQ(Edit(buffer, 12, false, keys), 6);
  EXPECT_STREQ(buffer, "TEST.BEX");
  EXPECT_EQ(f.tm.Row(0).substr(0, 12), "TEST.BEX    ");
}

TEST_F(EditLineTest, InsertBackspaceAndDelete) {
  char buffer[13] = "ABCD";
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
  // Neither key changes anything here: Delete has no character under the cursor, and Home leaves
  // the cursor at the end, since C is appended instead of replacing the A.
  std::vector<uint16_t> keys = {pc::keys::kDelete, pc::keys::kHome};
  for (uint16_t k : Text("C"))
    keys.push_back(k);
  keys.push_back(pc::keys::kEsc);
  EXPECT_EQ(Edit(buffer, 12, false, keys), -1);
  EXPECT_STREQ(buffer, "ABC");

  char empty[13] = {};
  EXPECT_EQ(Edit(empty, 12, true, {pc::keys::kBackspace, pc::keys::kEnter}), 0);
  EXPECT_STREQ(empty, "");
}

}  // namespace
}  // namespace vekmon
