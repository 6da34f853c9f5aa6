/*
 * Checks that WriteStdout sends its text through DOS, one character at a time, and so writes to
 * the full screen whatever the console's window is. One test watches the calls, the other their
 * effect on the screen and on the shared cursor.
 */
#include "console/standard_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"

namespace console {
namespace {

TEST_F(ConsoleTest, StdoutGoesThroughDosCharacterOutputWithCrBeforeLf) {
  std::vector<uint8_t> sent;
  const pc::InterruptHandler dos = tm->GetVector(0x21);
  // The hook notes the DL of each function 02h call, then passes the call on to the old handler so
  // the text still reaches the screen.
  tm->SetVector(0x21, [&](pc::Regs& r) {
    if (r.ah() == 0x02) sent.push_back(r.dl());
    dos(r);
  });
  WriteStdout(tm.machine(), "ab\ncd\n\r");
  EXPECT_EQ(sent, (std::vector<uint8_t>{'a', 'b', '\r', '\n', 'c', 'd', '\r', '\n', '\r'}));
  EXPECT_EQ(tm.Row(0).substr(0, 3), "ab ");
  EXPECT_EQ(tm.Row(1).substr(0, 3), "cd ") << "the CR put the next line at column 0";
  EXPECT_EQ(tm->video().CursorRow(), 2);
  EXPECT_EQ(tm->video().CursorCol(), 0);
}

TEST_F(ConsoleTest, StdoutScrollsTheWholeScreenWhateverTheWindow) {
  FillPattern();
  con.SetWindow(10, 5, 20, 8);
  tm->video().SetCursor(0, 24, 0);
  WriteStdout(tm.machine(), "last\nnext");
  for (int row = 0; row < 23; ++row) {
    for (int col = 0; col < 80; ++col)
      ASSERT_EQ(tm.Char(row, col), PatternChar(row + 1, col)) << row << "," << col;
  }
  // "last" covers four cells, so the fifth still shows the pattern scrolled up from row 24.
  EXPECT_EQ(tm.Row(23).substr(0, 5), std::string("last") + char(PatternChar(24, 4)));
  EXPECT_EQ(tm.Row(24).substr(0, 4), "next");
  EXPECT_EQ(tm->video().CursorRow(), 24);
  EXPECT_EQ(tm->video().CursorCol(), 4);
  // The console's cursor is the same hardware cursor, seen from its window.
  EXPECT_EQ(con.WhereColumn(), 4 - 9 + 1);
  // Row 21 of a four-row window: positions outside it are reported unclamped.
  EXPECT_EQ(con.WhereRow(), 24 - 4 + 1);
}

}  // namespace
}  // namespace console
