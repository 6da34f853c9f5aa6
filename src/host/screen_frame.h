// A frame of the text screen as the host terminal shows it: the cells with the mouse cursor
// applied, and the hardware cursor. The terminal screen keeps the last frame it drew and
// redraws only the runs of cells that differ from the next one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/bios/screen.h"

namespace host {

// The largest text screen the adapter has: 80 columns by 50 rows.
constexpr int kMaxColumns = 80;
constexpr int kMaxRows = 50;

struct Frame {
  int columns = 0;
  int rows = 0;
  std::array<uint16_t, kMaxColumns * kMaxRows> cells{};  // character low, attribute high
  int cursorRow = 0;
  int cursorCol = 0;
  uint16_t cursorShape = 0;
  bool monochrome = false;

  uint16_t At(int row, int col) const { return cells[row * columns + col]; }
  friend bool operator==(const Frame&, const Frame&) = default;
};

// The view as a frame. The mouse driver's text cursor inverts its cell's colours (the
// driver's default masks: keep the character, XOR the attribute with 0x77).
void CaptureFrame(const pc::VideoView& view, Frame& frame);

struct CellRun {
  int row;
  int col;
  int length;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// The runs of cells, row by row, that `after` shows differently from `before`; every cell
// when the sizes differ.
std::vector<CellRun> ChangedRuns(const Frame& before, const Frame& after);

enum class CursorLook { Hidden, Underline, Block };

// Bit 13 of the shape hides the cursor; a shape that starts in the lowest quarter of the cell
// is an underline, anything taller a block.
CursorLook CursorLookOf(uint16_t shape);

}  // namespace host
