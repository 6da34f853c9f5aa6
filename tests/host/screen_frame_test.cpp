/*
 * Checks how screen memory is captured into a Frame and how two frames are compared to find the
 * cells that differ. The tests take a frame, change the memory or the mouse position in the
 * fixture's view, take another and look at the runs between them. A last test maps cursor shapes
 * to the look each one gets.
 */
#include "host/screen_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

struct FrameFixture {
  std::vector<uint8_t> cells;
  // Points into `cells`, so that vector must not be reallocated, and a copied fixture would still
  // look at the original's memory.
  pc::VideoView view{};

  FrameFixture(int columns, int rows) : cells(2 * columns * rows) {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
    view.cells = cells.data();
    view.columns = columns;
    view.rows = rows;
    view.cursorShape = 0x0607;
    view.mouseRow = view.mouseCol = -1;
  }
  void Put(int row, int col, uint8_t ch, uint8_t attr = 0x07) {
    // Two bytes per cell: row 1, column 2 of a 10-column screen is at index 24, and its attribute
    // at 25.
    cells[2 * (row * view.columns + col)] = ch;
    cells[2 * (row * view.columns + col) + 1] = attr;
  }
  Frame Capture() const {
    Frame frame;
    CaptureFrame(view, frame);
    return frame;
  }
};

TEST(ScreenFrame, ChangedRunsCoverExactlyTheChangedCells) {
  struct Change {
    int row, col;
    uint8_t ch, attr;
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::vector<CellRun> expected;
  };
  // A run is a row, a first column and a length. Column 9 of row 0 and column 0 of row 1 are
  // neighbours in memory but give two runs, because a run ends with its row.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one character", {{2, 5, 'x', 0x07}}, {{2, 5, 1}}},
      {"only the colour", {{0, 0, ' ', 0x1F}}, {{0, 0, 1}}},
      {"adjacent cells join", {{1, 3, 'a', 7}, {1, 4, 'b', 7}, {1, 5, 'c', 7}}, {{1, 3, 3}}},
      {"a gap splits", {{1, 3, 'a', 7}, {1, 5, 'c', 7}}, {{1, 3, 1}, {1, 5, 1}}},
      {"row ends", {{0, 9, 'a', 7}, {1, 0, 'b', 7}}, {{0, 9, 1}, {1, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameFixture screen(10, 4);
    const Frame before = screen.Capture();
    for (const Change& change : c.changes)
      screen.Put(change.row, change.col, change.ch, change.attr);
    EXPECT_EQ(ChangedRuns(before, screen.Capture()), c.expected);
  }
}

TEST(ScreenFrame, ANewSizeRedrawsEveryRow) {
  const Frame small = FrameFixture(10, 4).Capture();
  const Frame large = FrameFixture(20, 3).Capture();
  EXPECT_EQ(ChangedRuns(small, large), (std::vector<CellRun>{{0, 0, 20}, {1, 0, 20}, {2, 0, 20}}));
}

TEST(ScreenFrame, MouseCursorInvertsItsCellOnly) {
  FrameFixture screen(10, 4);
  screen.Put(1, 2, 'M', 0x1E);
  const Frame without = screen.Capture();
  screen.view.mouseRow = 1;
  screen.view.mouseCol = 2;
  const Frame with = screen.Capture();
  // 0x1E ^ 0x77 is 0x69: the colour bits are inverted, while bits 3 and 7, intensity and blink,
  // keep their values.
  EXPECT_EQ(with.At(1, 2), 'M' | (0x1E ^ 0x77) << 8);
  EXPECT_EQ(ChangedRuns(without, with), (std::vector<CellRun>{{1, 2, 1}}));
  screen.view.mouseRow = 4;  // off the screen: nothing to invert
  EXPECT_TRUE(ChangedRuns(without, screen.Capture()).empty());
}

TEST(ScreenFrame, CursorShapeGivesItsLook) {
  struct Case {
    uint16_t shape;
    CursorLook look;
  };
  // Shapes that start near their last line, such as 6 to 7, are underlines; a start at 0 or 4, or
  // one after the end (0x0701), gives a block. Bit 5 of the high byte hides the cursor whatever
  // the lines are.
  const Case cases[] = {
      {0x0607, CursorLook::Underline}, {0x0B0C, CursorLook::Underline}, {0x0007, CursorLook::Block},
      {0x000D, CursorLook::Block},     {0x0407, CursorLook::Block},     {0x0701, CursorLook::Block},
      {0x2607, CursorLook::Hidden},    {0x2000, CursorLook::Hidden},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CursorLookOf(c.shape), c.look) << std::hex << c.shape;
}

}  // namespace
}  // namespace host
