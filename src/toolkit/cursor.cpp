/*
 * Moves, reads and shapes the cursor through int 10h on the toolkit's machine. The position
 * functions call GetVideoSegment before they use the page in tk.screen; GetCursorShape and
 * SetCursorShape do not.
 */
#include "toolkit/cursor.h"

#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// Function 03h on the record's page: CX the shape, DH the row, DL the column.
pc::Regs ReadCursor(Toolkit& tk) {
  pc::Regs r;
  r.ax = 0x0300;
  r.set_bh(static_cast<uint8_t>(tk.screen.page));
  tk.machine.Int86(0x10, r);
  return r;
}

}  // namespace

void SetCursorPos(Toolkit& tk, int16_t row, int16_t col) {
  GetVideoSegment(tk);
  pc::Regs r;
  r.ax = 0x0200;
  r.set_bh(static_cast<uint8_t>(tk.screen.page));
  r.set_dh(static_cast<uint8_t>(row));
  r.set_dl(static_cast<uint8_t>(col));
  tk.machine.Int86(0x10, r);
}

uint16_t GetCursorRow(Toolkit& tk) {
  GetVideoSegment(tk);
  return ReadCursor(tk).dh();
}

uint16_t GetCursorCol(Toolkit& tk) {
  GetVideoSegment(tk);
  return ReadCursor(tk).dl();
}

uint16_t GetCursorShape(Toolkit& tk) {
  return ReadCursor(tk).cx;
}

// CX holds the start line in CH and the end line in CL.
void SetCursorShape(Toolkit& tk, uint16_t shape) {
  pc::Regs r;
  r.ax = 0x0100;
  r.cx = shape;
  tk.machine.Int86(0x10, r);
}

void CursorOff(Toolkit& tk) {
  SetCursorShape(tk, kCursorHidden);
}

void CursorUnderline(Toolkit& tk) {
  // Underline tests for the mono segment and block for the colour one, so a segment that is
  // neither gets the colour underline but the mono block.
  SetCursorShape(
      tk, GetVideoSegment(tk) == kMonoSegment ? kCursorUnderlineMono : kCursorUnderlineColour);
}

void CursorBlock(Toolkit& tk) {
  SetCursorShape(tk, GetVideoSegment(tk) == kColourSegment ? kCursorBlockColour : kCursorBlockMono);
}

}  // namespace toolkit
