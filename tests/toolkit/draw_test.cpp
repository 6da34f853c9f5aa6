/*
 * Checks the text-screen writers and the box frames by reading back the cells they leave in video
 * memory. Many tests first fill the screen with Scribble's pattern and keep a copy, so that a
 * write outside the intended cells shows up as a difference. Another test puts a recorder in front
 * of the mouse driver to see how the writers hide and show the pointer around their output.
 * Switching to 40 columns shows that offsets and centring follow the current mode.
 */
#include "toolkit/draw.h"

#include <gtest/gtest.h>

#include <functional>

#include "toolkit/box.h"
#include "toolkit/box_styles.h"
#include "toolkit/mouse.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

// Both corners are inclusive, so this is 7 rows by 42 columns. A cell word has the attribute in
// the high byte and the character in the low one: 0x7020 is a blank in attribute 0x70.
TEST(FillRect, BlanksTheRectangleOnly) {
  ToolkitFixture f;
  f.Scribble();
  const std::vector<uint16_t> before = f.Screen();
  FillRect(f.tk, 0x70, 6, 19, 12, 60);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const bool inside = row >= 6 && row <= 12 && col >= 19 && col <= 60;
      EXPECT_EQ(f.CellAt(row, col), inside ? 0x7020 : before[row * 80 + col]) << row << "," << col;
    }
  }
}

// The state byte picks the action and is then switched: kSaveAndBlank saves, blanks and leaves 1,
// and the same call with 1 restores and leaves 0. The caller must keep the state and its buffer
// unchanged between the two calls.
TEST(SaveRestoreRect, FromStateZeroSavesBlanksAndRestores) {
  ToolkitFixture f;
  f.Scribble();
  const std::vector<uint16_t> before = f.Screen();
  uint8_t state = kSaveAndBlank;
  std::vector<uint16_t> buffer(7 * 42);
  SaveRestoreRect(f.tk, 0x70, 6, 19, 12, 60, &state, buffer.data());
  EXPECT_EQ(state, 1);
  EXPECT_EQ(f.CellAt(6, 19), 0x7020);
  EXPECT_EQ(f.CellAt(12, 60), 0x7020);
  EXPECT_EQ(f.CellAt(12, 61), before[12 * 80 + 61]);
  EXPECT_EQ(buffer[0], before[6 * 80 + 19]);
  EXPECT_EQ(buffer[42], before[7 * 80 + 19]) << "row by row, 42 cells each";
  SaveRestoreRect(f.tk, 0x70, 6, 19, 12, 60, &state, buffer.data());
  EXPECT_EQ(state, 0);
  EXPECT_EQ(f.Screen(), before);
}

TEST(SaveRestoreRect, FromState254SavesWithoutTouchingTheScreen) {
  ToolkitFixture f;
  f.Scribble();
  const std::vector<uint16_t> before = f.Screen();
  uint8_t state = kSaveAndKeep;
  std::vector<uint16_t> buffer(3 * 4);
  SaveRestoreRect(f.tk, 0x70, 2, 2, 4, 5, &state, buffer.data());
  EXPECT_EQ(state, 255);
  EXPECT_EQ(f.Screen(), before);
  // Changes cells inside the saved rectangle, so that the restore from state 255 has something to
  // undo.
  PutText(f.tk, 0x4F, 3, 3, "xy");
  SaveRestoreRect(f.tk, 0x70, 2, 2, 4, 5, &state, buffer.data());
  EXPECT_EQ(state, 254);
  EXPECT_EQ(f.Screen(), before);
}

TEST(PutText, LineFeedGoesOnAtTheStartingColumnOfTheNextRow) {
  ToolkitFixture f;
  PutText(f.tk, 0x1E, 3, 10, "ab\ncd");
  EXPECT_EQ(f.CellAt(3, 10), 0x1E61);
  EXPECT_EQ(f.CellAt(3, 11), 0x1E62);
  EXPECT_EQ(f.CellAt(3, 12), 0x0720) << "the line feed writes nothing";
  EXPECT_EQ(f.CellAt(4, 10), 0x1E63);
  EXPECT_EQ(f.CellAt(4, 11), 0x1E64);
  EXPECT_EQ(f.CellAt(4, 9), 0x0720);
}

TEST(PutText, WritesCodePage437BytesAsTheyAre) {
  ToolkitFixture f;
  PutText(f.tk, 0x07, 0, 0, "\xC9\xCD\xBB");
  EXPECT_EQ(f.Text(0, 0, 3), "\xC9\xCD\xBB");
}

TEST(PutRepeat, WritesCountCellsAndNothingForZero) {
  ToolkitFixture f;
  PutRepeat(f.tk, 0x2F, 5, 70, 10, '#');
  EXPECT_EQ(f.Text(5, 70, 10), "##########");
  EXPECT_EQ(f.CellAt(5, 79), 0x2F23);
  EXPECT_EQ(f.CellAt(6, 0), 0x0720);
  PutRepeat(f.tk, 0x2F, 8, 0, 0, '#');
  EXPECT_EQ(f.CellAt(8, 0), 0x0720);
}

TEST(PutField, PadsWithBlanksToTheWidth) {
  ToolkitFixture f;
  f.Scribble();
  // The position is a byte offset: 160 bytes per row of 80 cells and 2 per cell, so 328 is row 2,
  // column 4.
  PutField(f.tk, 0x30, 2 * 160 + 4 * 2, 8, "abc");
  EXPECT_EQ(f.Text(2, 4, 8), "abc     ");
  EXPECT_EQ(f.CellAt(2, 11), 0x3020);
  EXPECT_NE(f.CellAt(2, 12) >> 8, 0x30);
  PutField(f.tk, 0x30, 0, 2, "abcdef");
  EXPECT_EQ(f.Text(0, 0, 3), "ab" + std::string(1, 'C')) << "no more than the width";
}

TEST(PutField, OffsetsCountFromTheActivePage) {
  ToolkitFixture f;
  f.tm->video().SetMode(1);
  pc::Regs page;
  // Interrupt 10h, function 5, makes page 1 active. With 40 columns a row takes 80 bytes and a
  // page 2048, so the 'o' sits at offset 2048 + 240 + 4 = 2292 in segment B800h.
  page.ax = 0x0501;
  f.tm->Int86(0x10, page);
  PutField(f.tk, 0x07, 3 * 80 + 2 * 2, 2, "ok");
  EXPECT_EQ(f.Text(3, 2, 2), "ok");
  EXPECT_EQ(f.tm->memory().ReadByte(0xB800, 2048 + 3 * 80 + 4), 'o');
}

// After the count comes the direction: 1 goes down, 0 goes right. A count of zero or less writes
// nothing.
TEST(PutRun, GoesDownOneCellPerRow) {
  ToolkitFixture f;
  PutRun(f.tk, 0x0E, 2, 7, 4, 1, 0xB3);
  for (int row = 2; row < 6; ++row)
    EXPECT_EQ(f.CellAt(row, 7), 0x0EB3) << row;
  EXPECT_EQ(f.CellAt(6, 7), 0x0720);
  EXPECT_EQ(f.CellAt(2, 8), 0x0720);
  PutRun(f.tk, 0x0E, 10, 0, 3, 0, 'x');
  EXPECT_EQ(f.Text(10, 0, 4), "xxx ");
  PutRun(f.tk, 0x0E, 12, 0, -2, 1, 'x');
  PutRun(f.tk, 0x0E, 12, 0, 0, 1, 'x');
  EXPECT_EQ(f.CellAt(12, 0), 0x0720);
}

TEST(Drawing, EachWriterHidesThePointerOnceAndShowsItAgain) {
  ToolkitFixture f;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  // Watch the driver calls on the way through vector 33h.
  std::vector<uint16_t> calls;
  // The old handler is fetched first and captured by value, so that the recorder can pass a call
  // on to it instead of calling itself.
  pc::InterruptHandler driver = f.tm->GetVector(0x33);
  f.tm->SetVector(0x33, [&calls, driver](pc::Regs& r) {
    calls.push_back(r.ax);
    driver(r);
  });
  uint8_t state = kSaveAndBlank;
  uint16_t buffer[4];
  const std::function<void()> writers[] = {
      [&] { FillRect(f.tk, 0x70, 0, 0, 1, 1); },
      [&] { SaveRestoreRect(f.tk, 0x70, 0, 0, 1, 1, &state, buffer); },
      [&] { PutText(f.tk, 0x07, 0, 0, "abc\nde"); },
      [&] { PutRepeat(f.tk, 0x07, 0, 0, 5, 'x'); },
      [&] { PutField(f.tk, 0x07, 0, 5, "ab"); },
  };
  for (const auto& write : writers) {
    calls.clear();
    write();
    // Driver function 2 hides the pointer and 1 shows it. A writer that hid it again for a second
    // line of text, or called another hiding writer inside its own pair, would give extra entries
    // here.
    EXPECT_EQ(calls, (std::vector<uint16_t>{2, 1}));
    EXPECT_TRUE(f.tm->mouse().CursorVisible());
  }
  MouseHide(f.tk);
  PutText(f.tk, 0x07, 0, 0, "x");
  EXPECT_FALSE(f.tm->mouse().CursorVisible()) << "a hidden pointer stays hidden";
  f.tm->SetVector(0x33, driver);  // the watch goes before `calls` does
}

// The result is half of the free width: (80 - 28) / 2 = 26, and (40 - 28) / 2 = 6 after the mode
// change. Text wider than the screen gives a negative column, (40 - 45) / 2 = -2, which is
// returned unclamped.
TEST(CentreColumn, CentresOnTheWholeWidth) {
  ToolkitFixture f;
  const char* prompt = "Press any key to continue...";
  EXPECT_EQ(CentreColumn(f.tk, prompt), 26);
  f.tm->video().SetMode(1);
  EXPECT_EQ(CentreColumn(f.tk, prompt), 6) << "detects again on every call";
  const std::string wide(45, 'x');
  EXPECT_EQ(CentreColumn(f.tk, wide.c_str()), -2) << "truncates toward zero";
  EXPECT_EQ(CentreColumn(f.tk, ""), 20);
}

// The arguments after the style are top, left, bottom and right, all inclusive. Only the frame is
// drawn, so a caller that wants an empty box has to blank the inside itself.
TEST(DrawBox, DoubleFrameCellByCell) {
  ToolkitFixture f;
  f.Scribble();
  const std::vector<uint16_t> before = f.Screen();
  DrawBox(f.tk, 0x70, 0, 6, 19, 12, 60);
  EXPECT_EQ(f.CellAt(6, 19), 0x70C9);
  EXPECT_EQ(f.CellAt(6, 60), 0x70BB);
  EXPECT_EQ(f.CellAt(12, 60), 0x70BC);
  EXPECT_EQ(f.CellAt(12, 19), 0x70C8);
  for (int col = 20; col <= 59; ++col) {
    EXPECT_EQ(f.CellAt(6, col), 0x70CD) << col;
    EXPECT_EQ(f.CellAt(12, col), 0x70CD) << col;
  }
  for (int row = 7; row <= 11; ++row) {
    EXPECT_EQ(f.CellAt(row, 19), 0x70BA) << row;
    EXPECT_EQ(f.CellAt(row, 60), 0x70BA) << row;
    for (int col = 20; col <= 59; ++col)
      EXPECT_EQ(f.CellAt(row, col), before[row * 80 + col]) << "interior " << row << "," << col;
  }
  EXPECT_EQ(f.CellAt(5, 19), before[5 * 80 + 19]);
  EXPECT_EQ(f.CellAt(6, 61), before[6 * 80 + 61]);
}

TEST(DrawBox, EveryStyleHasItsEightCharacters) {
  // top-left, top-right, bottom-right, bottom-left, top, bottom, right, left
  const uint8_t expected[13][8] = {
      {0xC9, 0xBB, 0xBC, 0xC8, 0xCD, 0xCD, 0xBA, 0xBA},
      {0xDA, 0xBF, 0xD9, 0xC0, 0xC4, 0xC4, 0xB3, 0xB3},
      {0xD6, 0xB7, 0xBD, 0xD3, 0xC4, 0xC4, 0xBA, 0xBA},
      {0xD5, 0xB8, 0xBE, 0xD4, 0xCD, 0xCD, 0xB3, 0xB3},
      {0xD5, 0xB8, 0xD9, 0xC0, 0xCD, 0xC4, 0xB3, 0xB3},
      {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
      {0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDC, 0xDB, 0xDB},
      {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},
      {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
      {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},
      {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
      {0x2A, 0x2A, 0x2A, 0x2A, 0x2A, 0x2A, 0x2A, 0x2A},
      {0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2D, 0x7C, 0x7C},
  };
  for (int16_t style = 0; style < 13; ++style) {
    ToolkitFixture f;
    f.Scribble();
    DrawBox(f.tk, 0x1F, style, 2, 3, 5, 9);
    const uint8_t* c = expected[style];
    // One sample for each of the eight pieces of a frame over rows 2 to 5 and columns 3 to 9, in
    // the order of the table above.
    const std::pair<std::pair<int, int>, uint8_t> cells[] = {
        {{2, 3}, c[0]}, {{2, 9}, c[1]}, {{5, 9}, c[2]}, {{5, 3}, c[3]},
        {{2, 6}, c[4]}, {{5, 6}, c[5]}, {{3, 9}, c[6]}, {{4, 3}, c[7]},
    };
    for (const auto& [at, ch] : cells)
      EXPECT_EQ(f.CellAt(at.first, at.second), 0x1F00 | ch)
          << "style " << style << " at " << at.first << "," << at.second;
    EXPECT_EQ(f.tm->video().AttrAt(3, 5), 0x10 + 3 % 7) << "interior untouched, style " << style;
  }
}

// Two columns leave 2 - 2 = 0 characters for the top and bottom lines, and two rows leave sides of
// length 0. Such a run must write nothing, or it would damage a corner or spill past the frame.
TEST(DrawBox, NarrowFramesDrawOnlyWhatFits) {
  ToolkitFixture f;
  DrawBox(f.tk, 0x07, 1, 0, 0, 3, 1);  // two columns: corners and sides
  EXPECT_EQ(f.Text(0, 0, 3), "\xDA\xBF ");
  EXPECT_EQ(f.Text(1, 0, 2), "\xB3\xB3");
  DrawBox(f.tk, 0x07, 1, 10, 0, 11, 4);  // two rows: corners and lines
  EXPECT_EQ(f.Text(10, 0, 5), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(f.Text(11, 0, 5), "\xC0\xC4\xC4\xC4\xD9");
}

}  // namespace
}  // namespace toolkit
