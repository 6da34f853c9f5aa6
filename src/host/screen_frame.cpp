/*
 * Copies the emulated text screen into a fixed-size frame and compares two frames to find what
 * must be redrawn. CaptureFrame() clamps the size first, and its copy loops and mouse test rely on
 * that to stay inside the cell array. CursorLookOf() reduces the cursor's shape bits to one of
 * three looks.
 */
#include "host/screen_frame.h"

#include <algorithm>

namespace host {

void CaptureFrame(const pc::VideoView& view, Frame& frame) {
  frame.columns = std::clamp(view.columns, 0, kMaxColumns);
  frame.rows = std::clamp(view.rows, 0, kMaxRows);
  for (int row = 0; row < frame.rows; ++row) {
    // The source steps by the view's own width, the target by the clamped one, so a wider view
    // loses its right-hand columns and the rows stay aligned.
    const uint8_t* source = view.cells + 2 * row * view.columns;
    uint16_t* target = &frame.cells[row * frame.columns];
    for (int col = 0; col < frame.columns; ++col) {
      target[col] = static_cast<uint16_t>(source[2 * col] | (source[2 * col + 1] << 8));
    }
  }
  if (view.mouseRow >= 0 && view.mouseRow < frame.rows && view.mouseCol >= 0 &&
      view.mouseCol < frame.columns) {
    frame.cells[view.mouseRow * frame.columns + view.mouseCol] ^= 0x7700;
  }
  frame.cursorRow = view.cursorRow;
  frame.cursorCol = view.cursorCol;
  frame.cursorShape = view.cursorShape;
  frame.monochrome = view.monochrome;
}

std::vector<CellRun> ChangedRuns(const Frame& before, const Frame& after) {
  std::vector<CellRun> runs;
  const bool all = before.columns != after.columns || before.rows != after.rows ||
                   before.monochrome != after.monochrome;
  for (int row = 0; row < after.rows; ++row) {
    int col = 0;
    while (col < after.columns) {
      // `all` is tested first because frames of different sizes cannot be compared cell by cell;
      // each row then becomes one full run.
      if (!all && before.At(row, col) == after.At(row, col)) {
        ++col;
        continue;
      }
      const int start = col;
      while (col < after.columns && (all || before.At(row, col) != after.At(row, col)))
        ++col;
      runs.push_back({row, start, col - start});
    }
  }
  return runs;
}

CursorLook CursorLookOf(uint16_t shape) {
  if (shape & 0x2000) return CursorLook::Hidden;
  const int start = (shape >> 8) & 0x1F;
  const int end = shape & 0x1F;
  if (end < start) return CursorLook::Block;  // a split cursor wraps round the cell
  // Shape 0x0607 gives 24 >= 21, an underline; 0x0507 gives 20 < 21, a block.
  return start * 4 >= end * 3 ? CursorLook::Underline : CursorLook::Block;
}

}  // namespace host
