/*
 * Asks the video BIOS for mode, page and adapter, keeps the answers in the toolkit's screen record
 * and computes cell offsets from them. A zero segment means not yet detected, so GetVideoSegment
 * probes only then, while DetectScreen probes on each call.
 */
#include "toolkit/screen_info.h"

#include "pc/bios/bios_data_area.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

pc::Regs VideoCall(Toolkit& tk, uint16_t ax, uint16_t bx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  tk.machine.Int86(0x10, r);
  return r;
}

}  // namespace

ScreenInfo* DetectScreen(Toolkit& tk) {
  ScreenInfo& s = tk.screen;
  s.segment = kColourSegment;
  s.displayType = kDisplayColour;
  s.rows = 25;
  const pc::Regs mode = VideoCall(tk, 0x0F00);
  s.columns = mode.ah();
  s.page = mode.bh();
  s.mode = mode.al();
  if (s.mode == 7 || s.mode == 15) {
    s.segment = kMonoSegment;
    s.displayType = kDisplayMono;
  }
  const pc::Regs combination = VideoCall(tk, 0x1A00);
  // A BIOS with function 1Ah echoes 1Ah in AL, and BL then replaces the type guessed from the
  // mode.
  if (combination.al() == 0x1A) {
    s.displayType = combination.bl();
  } else {
    // An EGA BIOS changes BL; an older BIOS leaves it and knows no rows byte.
    if (VideoCall(tk, 0x1200, 0x0010).bl() == 0x10) return &s;
    s.displayType = kDisplayEga;
  }
  // The byte holds the last row's index: 24 gives 25 rows.
  s.rows = static_cast<uint16_t>(tk.machine.PeekByte(pc::bda::kSegment, pc::bda::kLastRow) + 1);
  return &s;
}

uint16_t GetVideoSegment(Toolkit& tk) {
  if (tk.screen.segment == 0) DetectScreen(tk);
  return tk.screen.segment;
}

uint16_t BytesPerRow(const ScreenInfo& screen) {
  return screen.columns == 80 ? 160 : 80;
}
uint16_t BytesPerPage(const ScreenInfo& screen) {
  return screen.columns == 80 ? 4096 : 2048;
}

CellPlace CellAddress(Toolkit& tk, int16_t row, int16_t col) {
  GetVideoSegment(tk);
  const ScreenInfo& s = tk.screen;
  const uint16_t perRow = BytesPerRow(s);
  // At 80 columns, page 1, row 2, column 5 gives 4096 + 320 + 10 = 4426.
  const uint16_t offset =
      static_cast<uint16_t>(s.page * BytesPerPage(s) + (row & 0xFF) * perRow + col * 2);
  return {offset, perRow};
}

}  // namespace toolkit
