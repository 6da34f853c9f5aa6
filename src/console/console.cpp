// Window, attribute, cursor and output of the console. Cells go straight into video memory;
// the cursor and scrolling go through the video BIOS, as a DOS program's console library did.
#include "console/console.h"

#include <algorithm>

namespace console {

namespace {

constexpr uint8_t kBel = 0x07;
constexpr uint8_t kBs = 0x08;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;

}  // namespace

// The window's edges are 1-based screen positions and both inclusive, starting as the full screen.
Console::Console(pc::Machine& machine)
    : machine_(machine), window_{1, 1, machine.video().columns(), machine.video().rows()} {}

bool Console::OnScreen(const Rect& rect) const {
  const pc::VideoAdapter& video = machine_.video();
  return rect.left >= 1 && rect.top >= 1 && rect.left <= rect.right && rect.top <= rect.bottom &&
         rect.right <= video.columns() && rect.bottom <= video.rows();
}

// A rectangle that is not fully on the screen changes neither window nor cursor.
void Console::SetWindow(int left, int top, int right, int bottom) {
  const Rect rect{left, top, right, bottom};
  if (!OnScreen(rect)) return;
  window_ = rect;
  // Must follow the assignment, since GoTo counts from the new window's corner.
  GoTo(1, 1);
}

void Console::SetTextColour(int colour) {
  // Bits 0-3 are the foreground and bit 7 is blink; the background in bits 4-6 stays. With
  // attribute 1Fh, colour 8Eh gives 9Eh, and colour 0Eh gives 1Eh without blink.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void Console::SetBackgroundColour(int colour) {
  // Three bits are kept, so colour 9 acts as 1: attribute 07h becomes 17h.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

Console::Place Console::HardwareCursor() {
  pc::Regs r;
  r.set_ah(0x03);
  r.set_bh(machine_.video().activePage());
  machine_.Int86(0x10, r);
  // The BIOS counts rows and columns from 0, the console from 1.
  return {r.dl() + 1, r.dh() + 1};
}

void Console::MoveHardwareCursor(const Place& at) {
  pc::Regs r;
  r.set_ah(0x02);
  r.set_bh(machine_.video().activePage());
  r.set_dh(static_cast<uint8_t>(at.row - 1));
  r.set_dl(static_cast<uint8_t>(at.column - 1));
  machine_.Int86(0x10, r);
}

// Someone else (BIOS teletype, a toolkit) may have left the cursor outside the window; output
// then starts at the nearest cell inside it.
Console::Place Console::OutputPlace() {
  const Place at = HardwareCursor();
  return {std::clamp(at.column, window_.left, window_.right),
          std::clamp(at.row, window_.top, window_.bottom)};
}

void Console::ClearWindow() {
  pc::Regs r;
  r.set_ah(0x06);
  r.set_al(0);  // 0 lines: blank the whole rectangle
  r.set_bh(attribute_);
  r.set_ch(static_cast<uint8_t>(window_.top - 1));
  r.set_cl(static_cast<uint8_t>(window_.left - 1));
  r.set_dh(static_cast<uint8_t>(window_.bottom - 1));
  r.set_dl(static_cast<uint8_t>(window_.right - 1));
  machine_.Int86(0x10, r);
  GoTo(1, 1);
}

void Console::ClearToEndOfLine() {
  const Place at = OutputPlace();
  // Writing the cells directly leaves the cursor where it is and cannot scroll, even in the bottom
  // right corner.
  for (int column = at.column; column <= window_.right; ++column)
    machine_.video().PutCell(at.row - 1, column - 1, ' ', attribute_);
}

// Takes window coordinates and ignores a place outside. With the window's corner at column 10, row
// 5, GoTo(3, 2) moves to screen column 12, row 6.
void Console::GoTo(int column, int row) {
  if (column < 1 || row < 1 || column > window_.right - window_.left + 1 ||
      row > window_.bottom - window_.top + 1) {
    return;
  }
  MoveHardwareCursor({window_.left + column - 1, window_.top + row - 1});
}

// The cursor is not clamped here, so the result can be below 1 or past the window's width if it
// was left outside.
int Console::WhereColumn() {
  return HardwareCursor().column - window_.left + 1;
}

int Console::WhereRow() {
  return HardwareCursor().row - window_.top + 1;
}

void Console::CursorShapeNormal() {
  pc::Regs mode;
  mode.set_ah(0x0F);
  machine_.Int86(0x10, mode);
  const bool monochrome = mode.al() == 7 || mode.al() == 15;
  pc::Regs r;
  r.set_ah(0x01);
  // CH is the first and CL the last scan line of the cursor: 11-12 in the taller monochrome
  // character cell, 6-7 otherwise.
  r.cx = monochrome ? 0x0B0C : 0x0607;
  machine_.Int86(0x10, r);
}

void Console::ScrollWindowUp() {
  pc::Regs r;
  r.set_ah(0x06);
  r.set_al(1);
  // The row that opens at the bottom is blanked in the current attribute.
  r.set_bh(attribute_);
  r.set_ch(static_cast<uint8_t>(window_.top - 1));
  r.set_cl(static_cast<uint8_t>(window_.left - 1));
  r.set_dh(static_cast<uint8_t>(window_.bottom - 1));
  r.set_dl(static_cast<uint8_t>(window_.right - 1));
  machine_.Int86(0x10, r);
}

// Moves only `at`; the caller sets the hardware cursor afterwards. Backspace erases nothing and
// stops at the left edge, and LF keeps the column.
void Console::Emit(Place& at, uint8_t ch) {
  switch (ch) {
    case kBel:
      machine_.Bell();
      return;
    case kBs:
      if (at.column > window_.left) --at.column;
      return;
    case kCr:
      at.column = window_.left;
      return;
    case kLf:
      ++at.row;
      break;
    default:
      machine_.video().PutCell(at.row - 1, at.column - 1, ch, attribute_);
      // The wrap comes right after the last column is filled, so a character in the window's
      // bottom right cell scrolls at once.
      if (++at.column > window_.right) {
        at.column = window_.left;
        ++at.row;
      }
  }
  if (at.row > window_.bottom) {
    ScrollWindowUp();
    at.row = window_.bottom;
  }
}

void Console::Print(std::string_view text) {
  // The cursor is read once and set once for the whole text, instead of a pair of BIOS calls per
  // character.
  Place at = OutputPlace();
  for (char ch : text)
    Emit(at, static_cast<uint8_t>(ch));
  MoveHardwareCursor(at);
}

void Console::PutChar(uint8_t ch) {
  Place at = OutputPlace();
  Emit(at, ch);
  MoveHardwareCursor(at);
}

}  // namespace console
