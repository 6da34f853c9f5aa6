// A toolkit on a virtual-clock machine, with the run-time's exit list beside it, and helpers
// that read video memory as the toolkit writes it.
#pragma once

#include <cstdint>
#include <string>

#include "dosrt/exit_list.h"
#include "support/test_machine.h"
#include "toolkit/toolkit.h"

namespace toolkit {

struct ToolkitFixture {
  pc::TestMachine tm;
  dosrt::ExitList exits;
  Toolkit tk{tm.machine(), exits};

  // The cell at (row, col) of the active page: attribute high, character low.
  uint16_t CellAt(int row, int col) {
    const pc::VideoAdapter& video = tm->video();
    return static_cast<uint16_t>(video.AttrAt(row, col) << 8 | video.CharAt(row, col));
  }
  // `count` characters of a row from `col`.
  std::string Text(int row, int col, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += static_cast<char>(tm->video().CharAt(row, col + i));
    return text;
  }
  // Every cell of the active page, to compare a screen before and after.
  std::vector<uint16_t> Screen() {
    std::vector<uint16_t> cells;
    for (int row = 0; row < tm->video().rows(); ++row)
      for (int col = 0; col < tm->video().columns(); ++col)
        cells.push_back(CellAt(row, col));
    return cells;
  }
  // Fills the screen with a pattern that differs in every cell of a row.
  void Scribble() {
    for (int row = 0; row < tm->video().rows(); ++row)
      for (int col = 0; col < tm->video().columns(); ++col)
        tm->video().PutCell(row, col, static_cast<uint8_t>('A' + (row + col) % 26),
                            static_cast<uint8_t>(0x10 + row % 7));
  }
};

}  // namespace toolkit
