// The mouse through the int 33h driver: finding the driver, the event routine that keeps
// MouseState up to date (run by the driver between two of the program's steps; it only writes
// single words, which the widgets poll and clear), the pointer, and the reset at program exit.
#pragma once

#include <cstdint>

#include "pc/bios/mouse_driver.h"

namespace toolkit {

struct Toolkit;

// Positions are text cells, 0-based.
struct MouseState {
  uint16_t leftPressCol;  // also the reference cell for a double click
  uint16_t leftPressRow;
  uint16_t leftReleaseCol;
  uint16_t leftReleaseRow;
  uint16_t rightPressCol;
  uint16_t rightPressRow;
  uint16_t rightReleaseCol;
  uint16_t rightReleaseRow;
  uint16_t leftDown;
  uint16_t rightDown;
  uint16_t leftUp;
  uint16_t rightUp;
  uint16_t moved;
  uint16_t moveCol;
  uint16_t moveRow;
  uint16_t doubleClick;
  uint16_t lastPressTick;  // survives a MouseInit; the other words are cleared
};

// The events the routine asks for: movement, left and right press and release.
constexpr uint16_t kMouseEventMask = pc::kMouseMoved | pc::kMouseLeftPressed |
                                     pc::kMouseLeftReleased | pc::kMouseRightPressed |
                                     pc::kMouseRightReleased;
// A second left press on the same cell within this many BIOS ticks is a double click.
constexpr uint16_t kDoubleClickTicks = 18;

// Sets mousePresent when vector 33h is set and its target is not a bare IRET; never clears it.
int16_t MouseDetect(Toolkit& tk);
// 0 without a mouse; otherwise 1, with the driver reset, the event routine installed, the
// pointer shown when `show` is non-zero and MouseShutdown on the exit list.
int16_t MouseInit(Toolkit& tk, int16_t show);
// The event routine's work: mask as in AX, x and y in pixels as in CX and DX.
void MouseEventHandler(Toolkit& tk, uint16_t mask, uint16_t x, uint16_t y);
// Resets the driver, which also removes the event routine and hides the pointer.
void MouseShutdown(Toolkit& tk);
void MouseShow(Toolkit& tk);
void MouseHide(Toolkit& tk);
void MouseMoveTo(Toolkit& tk, int16_t col, int16_t row);

}  // namespace toolkit
