/*
 * Sends text and cursor commands through the fixture's console and reads the result back from the
 * machine's video memory and hardware cursor. Most tests set a window, act inside it and check its
 * contents; three also fill the screen with a pattern first, so a stray write outside the window
 * shows up. Console positions and Rect are 1-based, while the machine's rows and columns are
 * 0-based, hence the many "- 1" terms.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console_fixture.h"

namespace console {
namespace {

// A 10 x 4 window away from the screen's edges.
constexpr Rect kBox{5, 3, 14, 6};

TEST_F(ConsoleTest, OutputFollowsTheControlCharactersAndTheWindowEdges) {
  struct Case {
    const char* name;
    int column, row;  // where output starts, in the window
    std::string text;
    std::vector<std::string> rows;  // the window afterwards
    int endColumn, endRow;
    int bells;
  };
  // "Wrap in the middle" starts at column 8 of row 3: x, y and z take columns 8 to 10, w goes to
  // column 1 of row 4, and the cursor ends at column 2. The wrap happens as soon as the last
  // column is written, which is why "last cell scrolls" already moves Q up to row 3.
  const Case cases[] = {
      {"CR to column 1", 1, 1, "abc\rX", {"Xbc", "", "", ""}, 2, 1, 0},
      {"LF keeps the column", 1, 1, "abc\nX", {"abc", "   X", "", ""}, 5, 2, 0},
      {"BS does not erase", 1, 1, "abc\b\bX", {"aXc", "", "", ""}, 3, 1, 0},
      {"BS stops at column 1", 1, 2, "\b\bX", {"", "X", "", ""}, 2, 2, 0},
      {"BEL rings in place", 1, 1, "ab\ac", {"abc", "", "", ""}, 4, 1, 1},
      {"right edge wraps", 1, 1, "0123456789AB", {"0123456789", "AB", "", ""}, 3, 2, 0},
      {"wrap in the middle", 8, 3, "xyzw", {"", "", "       xyz", "w"}, 2, 4, 0},
      {"LF on the last row scrolls", 3, 4, "a\nb", {"", "", "  a", "   b"}, 5, 4, 0},
      {"last cell scrolls", 10, 4, "QR", {"", "", "         Q", "R"}, 2, 4, 0},
      {"CR LF lines", 1, 1, "one\r\ntwo\r\n", {"one", "two", "", ""}, 1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BellCounter bells;
    // The counter lives for one case only, so it is detached again at the end of the loop body
    // before it is destroyed.
    tm->SetScreen(&bells);
    FillPattern();
    con.SetWindow(kBox.left, kBox.top, kBox.right, kBox.bottom);
    con.SetTextColour(kWhite);
    con.SetBackgroundColour(kBlue);
    con.ClearWindow();
    con.GoTo(c.column, c.row);
    con.Print(c.text);
    EXPECT_EQ(RowsOf(kBox), c.rows);
    EXPECT_EQ(con.WhereColumn(), c.endColumn);
    EXPECT_EQ(con.WhereRow(), c.endRow);
    // Window column to 0-based screen column: with left 5 and endColumn 2 this is 5 - 1 + 2 - 1 =
    // 5.
    EXPECT_EQ(tm->video().CursorCol(), kBox.left - 1 + c.endColumn - 1) << "hardware cursor";
    EXPECT_EQ(tm->video().CursorRow(), kBox.top - 1 + c.endRow - 1) << "hardware cursor";
    EXPECT_EQ(bells.bells, c.bells);
    ExpectPatternOutside(kBox);
    tm->SetScreen(nullptr);
  }
}

TEST_F(ConsoleTest, ScrollingMovesOnlyTheWindowAndFillsTheNewRowInTheCurrentAttribute) {
  FillPattern();
  con.SetWindow(11, 6, 30, 8);
  con.SetTextColour(kYellow);
  con.SetBackgroundColour(kBlue);
  con.ClearWindow();
  con.Print("r1\r\nr2\r\nr3");
  con.SetTextColour(kWhite);
  con.SetBackgroundColour(kRed);
  // The LF arrives on the window's last row, so it scrolls with white on red already set. This
  // goes through PutChar, so single characters must scroll just as Print does.
  for (char ch : std::string("\r\nr4"))
    con.PutChar(static_cast<uint8_t>(ch));

  EXPECT_EQ(RowsOf({11, 6, 30, 8}), (std::vector<std::string>{"r2", "r3", "r4"}));
  for (int col = 10; col < 30; ++col) {
    // 0x1E is yellow (14) on blue (1), the colours in force when r2 was printed. The whole row is
    // compared, blanks included, so a scroll that moved characters without their attributes would
    // fail here.
    EXPECT_EQ(tm.Attr(5, col), 0x1E) << "moved up with its attribute, column " << col;
    EXPECT_EQ(tm.Attr(7, col), 0x4F) << "new row, column " << col;
  }
  ExpectPatternOutside({11, 6, 30, 8});
}

TEST_F(ConsoleTest, ClearsStayInsideTheWindow) {
  FillPattern();
  con.SetWindow(kBox.left, kBox.top, kBox.right, kBox.bottom);
  con.SetBackgroundColour(kCyan);
  // Window cell (4, 2) is screen row 3, column 7 counted from 0. Columns 4 to 6 of that row must
  // keep the pattern.
  con.GoTo(4, 2);
  con.ClearToEndOfLine();
  EXPECT_EQ(con.WhereColumn(), 4);
  EXPECT_EQ(con.WhereRow(), 2);
  for (int col = kBox.left - 1; col < kBox.right; ++col) {
    const bool cleared = col >= kBox.left - 1 + 3;
    EXPECT_EQ(tm.Char(3, col), cleared ? ' ' : PatternChar(3, col)) << "column " << col;
    // 0x37 is background cyan (3) with text colour 7, which this test leaves as the console starts
    // with it.
    EXPECT_EQ(tm.Attr(3, col), cleared ? 0x37 : kPatternAttr) << "column " << col;
  }
  ExpectPatternOutside(kBox);

  // The cursor is moved off the corner so that the homing done by ClearWindow can be seen.
  con.GoTo(7, 3);
  con.ClearWindow();
  EXPECT_EQ(RowsOf(kBox), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(tm.Attr(kBox.bottom - 1, kBox.right - 1), 0x37);
  EXPECT_EQ(con.WhereColumn(), 1);
  EXPECT_EQ(con.WhereRow(), 1);
  ExpectPatternOutside(kBox);
}

TEST_F(ConsoleTest, PositionsOutsideTheWindowAreIgnored) {
  con.SetWindow(kBox.left, kBox.top, kBox.right, kBox.bottom);
  con.GoTo(3, 2);
  // The box is 10 columns by 4 rows, so 11 and 5 are the first values past its edges and 0 the
  // last before them. One bad coordinate is enough to drop the whole move.
  const struct {
    int column, row;
  } outside[] = {{0, 1}, {1, 0}, {11, 1}, {1, 5}, {-1, -1}, {11, 5}};
  for (const auto& p : outside) {
    con.GoTo(p.column, p.row);
    EXPECT_EQ(con.WhereColumn(), 3) << p.column << "," << p.row;
    EXPECT_EQ(con.WhereRow(), 2) << p.column << "," << p.row;
  }
  // The last cell is still a valid target: 5 - 1 + 10 - 1 = 13 and 3 - 1 + 4 - 1 = 5.
  con.GoTo(10, 4);
  EXPECT_EQ(tm->video().CursorCol(), 13);
  EXPECT_EQ(tm->video().CursorRow(), 5);
}

TEST_F(ConsoleTest, AWindowOffTheScreenIsIgnored) {
  con.SetWindow(kBox.left, kBox.top, kBox.right, kBox.bottom);
  // The first four each pass one screen edge by one, the next two have right before left or bottom
  // above top, and the last is only partly on the screen. None is clipped to fit; the previous
  // window stays.
  const Rect invalid[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},  {1, 1, 80, 26},
                          {10, 5, 9, 5},  {10, 5, 10, 4}, {79, 24, 82, 26}};
  for (const Rect& r : invalid) {
    con.SetWindow(r.left, r.top, r.right, r.bottom);
    const Rect now = con.window();
    EXPECT_EQ(now.left, kBox.left);
    EXPECT_EQ(now.top, kBox.top);
    EXPECT_EQ(now.right, kBox.right);
    EXPECT_EQ(now.bottom, kBox.bottom);
  }
  // A single cell in the screen's far corner is the smallest window and must be accepted.
  con.SetWindow(80, 25, 80, 25);
  EXPECT_EQ(tm->video().CursorCol(), 79) << "a new window homes the cursor";
  EXPECT_EQ(tm->video().CursorRow(), 24);
}

TEST_F(ConsoleTest, TheCursorFollowsTheHardwareCursor) {
  con.SetWindow(kBox.left, kBox.top, kBox.right, kBox.bottom);
  // The cursor is moved without the console's knowledge, so a position cached in the console would
  // be stale here. Column 10 in a window starting at 5 is 10 - 5 + 1 = 6.
  tm->video().SetCursor(0, 4, 9);  // screen row 5, column 10
  EXPECT_EQ(con.WhereColumn(), 6);
  EXPECT_EQ(con.WhereRow(), 3);
  con.Print("z");
  EXPECT_EQ(tm.Char(4, 9), 'z');
}

TEST_F(ConsoleTest, ColoursMakeTheAttribute) {
  struct Case {
    int text, background;
    uint8_t attribute;
  };
  // The background keeps only its low three bits, so 15 becomes 7 and 8 becomes 0. Blink comes
  // from the text colour: light red (0x0C) plus 0x80 gives 0x8C.
  const Case cases[] = {
      {kLightGray, kBlack, 0x07}, {kWhite, kBlue, 0x1F},      {kLightRed + kBlink, kBlack, 0x8C},
      {kYellow, 9, 0x1E},  // background 9 shows as 1
      {kRed, 15, 0x74},           {kWhite + kBlink, 8, 0x8F}, {kBlack, kLightGray, 0x70},
  };
  for (const Case& c : cases) {
    con.SetBackgroundColour(c.background);
    con.SetTextColour(c.text);
    con.GoTo(1, 1);
    con.Print("x");
    EXPECT_EQ(tm.Attr(0, 0), c.attribute) << c.text << " on " << c.background;
    // The same attribute whichever colour is set last.
    con.SetTextColour(c.text);
    // Setting the background last must not disturb bit 7, or the blinking cases would lose their
    // blink.
    con.SetBackgroundColour(c.background);
    EXPECT_EQ(con.attribute(), c.attribute) << c.text << " on " << c.background;
  }
}

}  // namespace
}  // namespace console
