#include "toolkit/mouse.h"

#include <cstddef>
#include <cstring>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/mouse_driver.h"
#include "pc/dos/dos_functions.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

void CallMouseDriver(Toolkit& tk, uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = function;
  r.cx = cx;
  r.dx = dx;
  tk.machine.Int86(0x33, r);
}

// Pixels per cell across: 8 on an 80-column screen, 16 on a 40-column one.
int CellShift(const Toolkit& tk) {
  return tk.screen.columns == 80 ? 3 : 4;
}

void InstallEventRoutine(Toolkit& tk) {
  GetVideoSegment(tk);
  std::memset(&tk.mouse, 0, offsetof(MouseState, lastPressTick));
  pc::Regs r;
  r.ax = pc::kMouseSetEventRoutine;
  r.cx = kMouseEventMask;
  r.code = [&tk](pc::Regs& event) { MouseEventHandler(tk, event.ax, event.cx, event.dx); };
  tk.machine.Int86(0x33, r);
}

bool IsDoubleClick(uint16_t now, uint16_t last) {
  uint32_t interval;
  if (now > last) {
    interval = static_cast<uint32_t>(now - last);
  } else {
    // The counter wrapped, or the same tick: a low count can still be close to the last one.
    if (now > kDoubleClickTicks) return false;
    interval = now + (0xFFFFu - last);
  }
  return interval <= kDoubleClickTicks;
}

}  // namespace

int16_t MouseDetect(Toolkit& tk) {
  pc::Regs r;
  r.ax = pc::DosAx(pc::kDosGetVector, 0x33);
  tk.machine.Int86(0x21, r);
  const bool set = r.es != 0 || r.bx != 0;
  if (set && tk.machine.PeekByte(r.es, r.bx) != pc::bda::kIretOpcode) tk.mousePresent = 1;
  return tk.mousePresent;
}

int16_t MouseInit(Toolkit& tk, int16_t show) {
  if (!MouseDetect(tk)) return 0;
  // One entry on the exit list per toolkit: registering again on every call would fill the
  // run-time's 32 places after a few uses of the file manager and then lose the mouse.
  if (tk.mouseShutdownId < 0) {
    tk.mouseShutdownId = tk.exits.Register([&tk] {
      tk.mouseShutdownId = -1;
      MouseShutdown(tk);
    });
    if (tk.mouseShutdownId < 0) return 1;
  }
  MouseShutdown(tk);
  InstallEventRoutine(tk);
  if (show) MouseShow(tk);
  return 1;
}

void MouseEventHandler(Toolkit& tk, uint16_t mask, uint16_t x, uint16_t y) {
  MouseState& m = tk.mouse;
  const uint16_t row = y >> 3;
  const uint16_t col = static_cast<uint16_t>(x >> CellShift(tk));
  if (mask & pc::kMouseMoved) {
    m.moved = 1;
    m.doubleClick = 0;
    m.moveCol = col;
    m.moveRow = row;
  } else {
    m.moved = 0;
  }
  if (mask & pc::kMouseLeftPressed) {
    m.doubleClick = 0;
    m.leftDown = 1;
    m.leftUp = 0;
    // Inside the event routine: read the count straight from memory, no delivery point.
    const uint16_t now = tk.machine.memory().ReadWord(pc::bda::kSegment, pc::bda::kTickCount);
    if (col == m.leftPressCol && row == m.leftPressRow && IsDoubleClick(now, m.lastPressTick))
      m.doubleClick = 1;
    m.lastPressTick = now;
    m.leftPressCol = col;
    m.leftPressRow = row;
  }
  if (mask & pc::kMouseLeftReleased) {
    m.leftUp = 1;
    m.leftDown = 0;
    m.leftReleaseCol = col;
    m.leftReleaseRow = row;
  }
  if (mask & pc::kMouseRightPressed) {
    m.doubleClick = 0;
    m.rightDown = 1;
    m.rightUp = 0;
    m.rightPressCol = col;
    m.rightPressRow = row;
  }
  if (mask & pc::kMouseRightReleased) {
    m.rightUp = 1;
    m.rightDown = 0;
    m.rightReleaseCol = col;
    m.rightReleaseRow = row;
  }
}

void MouseShutdown(Toolkit& tk) {
  if (tk.mousePresent) CallMouseDriver(tk, pc::kMouseReset);
}

void MouseShow(Toolkit& tk) {
  if (tk.mousePresent) CallMouseDriver(tk, pc::kMouseShow);
}

void MouseHide(Toolkit& tk) {
  if (tk.mousePresent) CallMouseDriver(tk, pc::kMouseHide);
}

void MouseMoveTo(Toolkit& tk, int16_t col, int16_t row) {
  if (!tk.mousePresent) return;
  GetVideoSegment(tk);
  const int perCell = tk.screen.columns == 80 ? 8 : 16;
  CallMouseDriver(tk, pc::kMouseMoveTo, static_cast<uint16_t>(col * perCell),
                  static_cast<uint16_t>(row * 8));
}

}  // namespace toolkit
