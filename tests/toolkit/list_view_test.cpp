/*
 * Exercises a list view through ListViewProc: the layout worked out from its box, moves by message
 * and by key, the scroll bar, marks, type-ahead and the mouse. ListFixture builds the names and
 * the pointer table, and sets the box; each test then draws, which computes the layout, before it
 * moves or runs. Key and mouse input is queued on virtual time and consumed by MsgRun inside
 * RunProgram. Results are read from the list's fields and from the screen cells.
 */
#include "toolkit/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/mouse_driver.h"
#include "toolkit/mouse.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

using pc::kMillisecond;

// A list view over names "E00", "E01", ... in the box (top, left)-(bottom, right).
struct ListFixture : ToolkitFixture {
  // Owns the characters that table points to, so neither the vector nor its strings may change
  // once the table is built.
  std::vector<std::string> names;
  std::vector<const char*> table;
  ListView list{};

  ListFixture(int count, int top, int left, int bottom, int right, int nameLength = 3) {
    for (int i = 0; i < count; ++i) {
      // Adding 100 and dropping the first digit gives two digits: 5 becomes "105" and then "E05".
      // From entry 100 on the names repeat.
      std::string name = "E" + std::to_string(100 + i).substr(1);
      name.resize(static_cast<size_t>(nameLength), 'x');
      names.push_back(name);
    }
    // The pointers are taken in a second loop because a growing vector moves its strings, and
    // short strings keep their characters inside the object.
    for (const std::string& name : names)
      table.push_back(name.c_str());
    // The null pointer ends the table; the list view finds its count by it.
    table.push_back(nullptr);
    ListViewProc(tk, MsgInit, list);
    list.items = table.data();
    list.top = static_cast<int16_t>(top);
    list.left = static_cast<int16_t>(left);
    list.bottom = static_cast<int16_t>(bottom);
    list.right = static_cast<int16_t>(right);
  }
  int16_t Send(int16_t message, int16_t argument = 0) {
    return ListViewProc(tk, message, list, argument);
  }
  // Queues the key first, then makes a single MsgRun call, so the answer belongs to that key.
  int16_t RunWithKey(uint16_t key) {
    tm.TypeKeys({key}, kMillisecond);
    int16_t result = -1;
    tm.RunProgram([&] { result = Send(MsgRun); }, pc::kSecond);
    return result;
  }
};

// The box leaves 5 rows and 25 columns inside its frame. Names of 3 characters take 5 cells, 23
// entries in 5 rows need 5 columns, and 5 times 5 cells just fit.
TEST(ListView, TwentyThreeEntriesInFiveRowsAndFiveColumns) {
  ListFixture f(23, 0, 0, 6, 26);
  ASSERT_EQ(f.Send(MsgDraw), 0);
  EXPECT_EQ(f.list.count, 23);
  EXPECT_EQ(f.list.rows, 5);
  EXPECT_EQ(f.list.totalCols, 5);
  EXPECT_EQ(f.list.colWidth, 5);
  EXPECT_EQ(f.list.visCols, 5);
  EXPECT_EQ(f.list.perPage, 25);
  EXPECT_EQ(f.list.thumbCol, -1) << "everything fits: no scroll bar";
  EXPECT_EQ(f.Text(6, 0, 27), "\xC0" + std::string(25, '\xC4') + "\xD9");
  // Down the first column, then the next.
  EXPECT_EQ(f.Text(1, 1, 5), "E00  ");
  EXPECT_EQ(f.CellAt(1, 1), 0x7045) << "the current entry is highlighted";
  EXPECT_EQ(f.Text(5, 1, 5), "E04  ");
  EXPECT_EQ(f.Text(1, 6, 5), "E05  ");
  // Entry 22 is row 2 of column 4, so it starts at screen column 1 + 4 * 5 = 21 and row 3.
  EXPECT_EQ(f.Text(3, 21, 5), "E22  ");
  EXPECT_EQ(f.Text(4, 21, 5), "     ");
  // A whole column to the right of 21 would be 26, which does not exist, so the move stops at 22.
  // Only from there is it refused.
  f.list.current = 21;
  EXPECT_EQ(f.RunWithKey(KeyRight), ResChanged) << "to the last entry";
  EXPECT_EQ(f.list.current, 22);
  EXPECT_EQ(f.RunWithKey(KeyRight), ResAtEnd);
}

// Names of 12 characters need 14 cells; five columns use 70 of the 74, and the rest is too little
// for a sixth.
TEST(ListView, ColumnsSpreadOverTheBox) {
  ListFixture f(40, 2, 2, 10, 77, 12);  // an inside of 74 cells
  f.Send(MsgDrawFrame);
  EXPECT_EQ(f.list.colWidth, 14);
  EXPECT_EQ(f.list.visCols, 5);
}

TEST(ListView, MovesAndTheirRefusals) {
  struct Case {
    const char* name;
    int current;
    int16_t message;  // or 0 to use `key` in a run
    uint16_t key;
    int16_t result;
    int afterCurrent;
    int afterFirst;
  };
  // 60 entries, 5 rows, 5 visible columns (25 a page), 12 columns in all.
  const Case cases[] = {
      {"Up at 0", 0, MsgUp, 0, ResAtStart, 0, 0},
      {"Down at the last", 59, MsgDown, 0, ResAtEnd, 59, 50},
      {"First at 0", 0, MsgFirst, 0, ResAtStart, 0, 0},
      {"Last at the last", 59, MsgLast, 0, ResAtEnd, 59, 50},
      {"Last", 3, MsgLast, 0, ResChanged, 59, 50},
      {"set current past the end", 3, MsgSetCurrent, 0, ResBadPosition, 3, 0},
      {"Down off the page", 24, MsgDown, 0, ResChanged, 25, 5},
      {"Right off the page", 22, 0, KeyRight, ResChanged, 27, 5},
      {"Left at 0", 0, 0, KeyLeft, ResAtStart, 0, 0},
      {"Left in the first column", 3, 0, GreyKey(KeyLeft), ResChanged, 0, 0},
      {"Home at 0", 0, 0, KeyHome, ResAtStart, 0, 0},
      {"Ctrl-End", 0, 0, KeyCtrlEnd, ResChanged, 59, 50},
      {"PgDn", 2, 0, KeyPgDn, ResChanged, 25, 5},
      {"PgUp to First", 2, 0, KeyPgUp, ResChanged, 0, 0},
  };
  for (const Case& c : cases) {
    ListFixture f(60, 0, 0, 6, 26);
    f.Send(MsgDraw);
    // Going to the last entry first fixes the page at 50, so the expected first does not depend on
    // how MsgSetCurrent scrolls.
    if (c.current >= 25) {
      f.Send(MsgLast);
    }
    f.Send(MsgSetCurrent, static_cast<int16_t>(c.current));
    // The argument 60 is one past the last index and matters to MsgSetCurrent alone.
    const int16_t result =
        c.message ? f.Send(c.message, c.message == MsgSetCurrent ? 60 : 0) : f.RunWithKey(c.key);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(f.list.current, c.afterCurrent) << c.name;
    EXPECT_EQ(f.list.first, c.afterFirst) << c.name;
    // The view must begin at the top of a column, so first stays a multiple of the row count.
    EXPECT_EQ(f.list.first % f.list.rows, 0) << c.name;
  }
}

// PgDn counts from the first visible entry, not from the current one: 0 + 25 gives 25 although 7
// was current. The next target, 5 + 25 = 30, is past the end and becomes 29.
TEST(ListView, PgDnPastTheEndLandsOnTheLast) {
  ListFixture f(30, 0, 0, 6, 26);
  f.Send(MsgDraw);
  f.Send(MsgSetCurrent, 7);
  EXPECT_EQ(f.RunWithKey(KeyPgDn), ResChanged);
  EXPECT_EQ(f.list.current, 25) << "first + perPage";
  EXPECT_EQ(f.list.first, 5);
  EXPECT_EQ(f.RunWithKey(KeyPgDn), ResChanged);
  EXPECT_EQ(f.list.current, 29) << "first + perPage does not exist: the last";
  EXPECT_EQ(f.RunWithKey(KeyPgDn), ResAtEnd);
}

TEST(ListView, EmptyListsAndNoTable) {
  ListFixture f(0, 0, 0, 6, 26);
  EXPECT_EQ(f.Send(MsgDraw), 0);
  EXPECT_EQ(f.Send(MsgLast), ResAtEnd);
  EXPECT_EQ(f.Send(MsgFirst), ResAtStart);
  EXPECT_EQ(f.Send(MsgDown), ResAtEnd);
  f.list.lastKey = 'E';
  EXPECT_EQ(ListViewTypeAhead(f.tk, f.list), -1);
  // A table holding nothing but its null end is a valid empty list and draws with 0; a missing
  // table is answered with ResNoItems.
  f.list.items = nullptr;
  EXPECT_EQ(f.Send(MsgDraw), ResNoItems);
  EXPECT_EQ(f.Send(MsgRun), ResNoItems);
}

// What such a box can show differs from case to case, so the test asks only that the current entry
// stays in range and that a run still ends.
TEST(ListView, ABoxTooSmallDrawsWhatFitsAndRefusesMoves) {
  struct Case {
    const char* name;
    int top, left, bottom, right;
  };
  for (const Case& c : {Case{"no entry row", 0, 0, 1, 26}, Case{"no inside", 0, 0, 6, 1},
                        Case{"one cell inside", 0, 0, 6, 2}, Case{"no track", 0, 0, 6, 4}}) {
    ListFixture f(40, c.top, c.left, c.bottom, c.right, 8);
    EXPECT_EQ(f.Send(MsgDraw), 0) << c.name;
    for (int16_t message : {MsgDown, MsgLast, MsgUp, MsgFirst})
      f.Send(message);
    EXPECT_GE(f.list.current, 0) << c.name;
    EXPECT_LT(f.list.current, 40) << c.name;
    const int16_t result = f.RunWithKey(KeyPgDn);
    EXPECT_TRUE(result == ResAtEnd || result == ResChanged) << c.name;
  }
  // The names would need 14 cells; the column width is cut to the 5 available, which leaves one
  // column.
  ListFixture narrow(40, 0, 0, 6, 6, 12);  // an inside of 5 cells for 12-character names
  narrow.Send(MsgDraw);
  EXPECT_EQ(narrow.list.colWidth, 5);
  EXPECT_EQ(narrow.list.visCols, 1);
  EXPECT_EQ(narrow.Text(1, 1, 5), "E00xx") << "cut to the inside";
  EXPECT_EQ(narrow.CellAt(1, 6), 0x07B3) << "the frame stays";
}

// The track runs from column 2 to 24. The thumb stands at 2 + current * 23 / 100, rounded down:
// entry 50 gives 2 + 11 = 13, entry 99 gives 2 + 22 = 24.
TEST(ListView, TheThumbShowsTheCurrentEntryInTheWholeList) {
  ListFixture f(100, 0, 0, 6, 26);  // 20 columns, 5 visible; a track of 23 cells
  f.Send(MsgDraw);
  EXPECT_EQ(f.CellAt(6, 1), 0x7000 | kArrowLeft);
  EXPECT_EQ(f.CellAt(6, 25), 0x7000 | kArrowRight);
  EXPECT_EQ(f.list.thumbCol, 2);
  EXPECT_EQ(f.CellAt(6, 2), 0x70DB);
  EXPECT_EQ(f.CellAt(6, 3), 0x70B0);
  f.Send(MsgSetCurrent, 50);
  EXPECT_EQ(f.list.thumbCol, 2 + 50 * 23 / 100);
  EXPECT_EQ(f.CellAt(6, 2), 0x70B0) << "the old thumb cell is track again";
  f.Send(MsgLast);
  EXPECT_EQ(f.list.thumbCol, 24) << "at most right - 2";
  // Called directly because Send passes a single argument. The first character becomes the track,
  // seen at column 3 while the thumb is at 24.
  ListViewProc(f.tk, MsgSetScrollChars, f.list, '-', '#');
  f.Send(MsgDrawFrame);
  EXPECT_EQ(f.CellAt(6, 3), 0x7000 | '-');
}

// Scribbling over the screen makes any cell that is drawn again stand out. The indices are row *
// 80 + column, so the expected ones are the five cells of entry 0 and the five of entry 1.
TEST(ListView, AMoveOnThePageRedrawsTwoCellsOnly) {
  ListFixture f(23, 0, 0, 6, 26);
  f.Send(MsgDraw);
  f.Scribble();  // everything but the two entries stays scribbled over
  const std::vector<uint16_t> before = f.Screen();
  EXPECT_EQ(f.Send(MsgDown), ResChanged);
  const std::vector<uint16_t> after = f.Screen();
  std::vector<int> changed;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] != before[i]) changed.push_back(static_cast<int>(i));
  }
  std::vector<int> expected;
  for (int col = 1; col <= 5; ++col)
    expected.push_back(1 * 80 + col);
  for (int col = 1; col <= 5; ++col)
    expected.push_back(2 * 80 + col);
  EXPECT_EQ(changed, expected);
  EXPECT_EQ(f.Text(1, 1, 5), "E00  ");
  EXPECT_EQ(f.CellAt(1, 1), 0x0745);
  EXPECT_EQ(f.CellAt(2, 1), 0x7045);
  EXPECT_EQ(f.tm->video().CursorRow(0), 2);
  EXPECT_EQ(f.tm->video().CursorCol(0), 1);
}

// Space flips the mark and is still handed back as not handled, with its code in lastKey. The
// marks are one byte per entry in an array the caller owns.
TEST(ListView, MarksShowInTheMarkColourAndSpaceToggles) {
  ListFixture f(10, 0, 0, 6, 26);
  std::vector<uint8_t> marks(10, 0);
  f.list.marks = marks.data();
  f.list.markAttr = 0x4E;
  f.Send(MsgDraw);
  EXPECT_EQ(f.RunWithKey(KeySpace), ResKeyNotHandled);
  EXPECT_EQ(marks[0], 1);
  EXPECT_EQ(f.CellAt(1, 1) >> 8, 0x4E) << "marked wins over current";
  EXPECT_EQ(f.list.lastKey, static_cast<int16_t>(KeySpace));
  EXPECT_EQ(f.RunWithKey(0x1E61), ResKeyNotHandled);
  EXPECT_EQ(f.RunWithKey(KeyEnter), ResExitKey);
}

// The search ignores case and starts after the current entry without wrapping: 'b' goes from 0 to
// 1, then to 2, then fails and leaves 2 current. The letter is taken from lastKey.
TEST(ListView, TypeAheadWalksThroughEntriesOfOneLetter) {
  ListFixture f(0, 0, 0, 6, 26);
  const char* names[] = {"ALPHA", "BETA", "BRAVO", "CHARLIE", "<SRC", nullptr};
  f.list.items = names;
  f.Send(MsgDraw);
  f.list.lastKey = 'b';
  EXPECT_EQ(ListViewTypeAhead(f.tk, f.list), 0);
  EXPECT_EQ(f.list.current, 1);
  EXPECT_EQ(ListViewTypeAhead(f.tk, f.list), 0);
  EXPECT_EQ(f.list.current, 2);
  EXPECT_EQ(ListViewTypeAhead(f.tk, f.list), -1) << "the last B stays";
  f.list.lastKey = '<';
  EXPECT_EQ(ListViewTypeAhead(f.tk, f.list), 0);
  EXPECT_EQ(f.list.current, 4);
  f.list.lastKey = 'z';
  EXPECT_EQ(ListViewTypeAhead(f.tk, f.list), -1);
}

// Mouse runs: the list view runs on the virtual clock while the mouse does its part.
struct MouseListFixture : ListFixture {
  using ListFixture::ListFixture;
  int16_t Run(pc::Nanos limit = 5 * pc::kSecond) {
    int16_t result = -1;
    tm.RunProgram([&] { result = Send(MsgRun); }, limit);
    return result;
  }
  // The move comes a millisecond ahead because a press that also moves the mouse counts as a drag.
  void Click(int col, int row, pc::Nanos at) {
    tm.MouseMove(col, row, at - kMillisecond);
    tm.MousePress(pc::kMouseLeft, col, row, at);
    tm.MouseRelease(pc::kMouseLeft, col, row, at + 5 * kMillisecond);
  }
};

TEST(ListView, ASinglePressPicksAndADoublePressClicks) {
  MouseListFixture f(23, 0, 0, 6, 26);
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.Send(MsgDraw);
  f.Click(7, 3, 10 * kMillisecond);  // column 1, row 2: entry 5 + 2
  EXPECT_EQ(f.Run(), ResPicked);
  EXPECT_EQ(f.list.current, 7);
  f.Click(7, 3, 100 * kMillisecond);  // the same cell within a second
  EXPECT_EQ(f.Run(), ResClicked);
  EXPECT_EQ(f.tk.mouse.leftDown, 0);
  f.Click(40, 20, 3000 * kMillisecond);
  EXPECT_EQ(f.Run(), ResMouseAway) << "a press outside the box";
}

// Pressed at 10 ms, the arrow steps at about 210, 410, 610 and 810 ms. Samples at full hundreds
// fall well between these, so steps[2], taken at 300 ms, sees one column of 5 entries.
TEST(ListView, HoldingTheRightArrowStepsEveryTwentyHundredths) {
  MouseListFixture f(100, 0, 0, 6, 26);
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.Send(MsgDraw);
  std::vector<std::pair<pc::Nanos, int>> steps;
  f.tm.MouseMove(25, 6, 5 * kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 25, 6, 10 * kMillisecond);
  f.tm.MouseRelease(pc::kMouseLeft, 25, 6, 1000 * kMillisecond);
  for (int i = 1; i <= 10; ++i) {
    f.tm->scheduler().Schedule(i * 100 * kMillisecond,
                               [&, i] { steps.emplace_back(i, f.list.current); });
  }
  EXPECT_EQ(f.Run(), ResMouseAway) << "an arrow press keeps the answer 2";
  // One column (5 entries) about every 200 ms after the first 200 ms.
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_EQ(steps[0].second, 0);
  EXPECT_EQ(steps[2].second, 5);
  EXPECT_EQ(steps[4].second, 10);
  EXPECT_EQ(steps[8].second, 20);
  // The release at 1000 ms is close to the time of a fifth step, so both 20 and 25 are accepted.
  EXPECT_GE(f.list.current, 20);
  EXPECT_LE(f.list.current, 25);
  EXPECT_EQ(f.tk.mouse.leftDown, 0);
}

// The pointer jumps four cells, yet the list moves one step of 230 / 23 = 10 entries and the
// pointer is set back to the thumb at column 3.
TEST(ListView, DraggingTheThumbMovesThroughTheList) {
  MouseListFixture f(230, 0, 0, 6, 26);  // track of 23 cells: 10 entries a step
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.Send(MsgDraw);
  ASSERT_EQ(f.list.thumbCol, 2);
  f.tm.MouseMove(2, 6, 5 * kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 2, 6, 10 * kMillisecond);
  f.tm.MouseMove(6, 6, 400 * kMillisecond);
  f.tm.MouseRelease(pc::kMouseLeft, 6, 6, 800 * kMillisecond);
  int pointerCol = -1;
  // Sampled at 600 ms, before the release at 800 ms names column 6 again. Pointer positions are in
  // pixels, 8 to a text column.
  f.tm->scheduler().Schedule(600 * kMillisecond, [&] { pointerCol = f.tm->mouse().x() / 8; });
  EXPECT_EQ(f.Run(), ResNone);
  EXPECT_EQ(f.list.current, 10) << "one step, then the pointer is put back on the thumb";
  EXPECT_EQ(f.list.thumbCol, 3);
  EXPECT_EQ(pointerCol, 3);
}

// The entries the pointer has left are toggled, so a drag from 0 to 2 marks 0 and 1, and the run
// reports ResMarked on release.
TEST(ListView, DraggingOverEntriesTogglesTheirMarks) {
  MouseListFixture f(23, 0, 0, 6, 26);
  std::vector<uint8_t> marks(23, 0);
  f.list.marks = marks.data();
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.Send(MsgDraw);
  f.tm.MouseMove(2, 1, 5 * kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 2, 1, 10 * kMillisecond);  // entry 0
  f.tm.MouseMove(2, 2, 300 * kMillisecond);                  // entry 1
  f.tm.MouseMove(2, 3, 400 * kMillisecond);                  // entry 2
  f.tm.MouseRelease(pc::kMouseLeft, 2, 3, 500 * kMillisecond);
  EXPECT_EQ(f.Run(), ResMarked);
  EXPECT_EQ(marks[0], 1);
  EXPECT_EQ(marks[1], 1);
  EXPECT_EQ(marks[2], 0) << "the entry under the pointer at the end is current, not marked";
  EXPECT_EQ(f.list.current, 2);
}

}  // namespace
}  // namespace toolkit
