/*
 * Polls mouse and keyboard into MouseRegs and LastKey and tests buttons against them. A loop
 * refreshes both with MouseCall and TakeKey, then asks HitButton or FirstHit, which change
 * nothing.
 */
#include "xfer/core/mouse_keys.h"

#include "pc/bios/mouse_driver.h"

namespace xfer {

void MouseCall(Xfer& x, uint16_t function) {
  x.MouseRegs.ax = function;
  pc::Regs r;
  r.ax = x.MouseRegs.ax;
  r.bx = x.MouseRegs.bx;
  r.cx = x.MouseRegs.cx;
  r.dx = x.MouseRegs.dx;
  x.machine.Int86(0x33, r);
  x.MouseRegs.ax = r.ax;
  x.MouseRegs.bx = r.bx;
  x.MouseRegs.cx = r.cx;
  x.MouseRegs.dx = r.dx;
}

bool HitButton(const Xfer& x, int left, int right, int row, uint8_t hotKey) {
  // Eight units make a cell: cx 416 to 423 is column 52.
  const int column = x.MouseRegs.cx / 8;
  const int line = x.MouseRegs.dx / 8;
  if (left <= column && column <= right && line == row && x.MouseRegs.bx == pc::kMouseLeft)
    return true;
  return x.LastKey == hotKey;
}

bool HitButton(const Xfer& x, const PanelButton& button) {
  const console::Rect& r = button.hit;
  if (HitButton(x, r.left, r.right, r.top, button.hotKey)) return true;
  // Without the zero test, a button with no second key would be hit whenever LastKey is 0.
  return button.otherKey != 0 && x.LastKey == button.otherKey;
}

const PanelButton* FirstHit(const Xfer& x, std::span<const PanelButton> table) {
  for (const PanelButton& b : table) {
    if (HitButton(x, b)) return &b;
  }
  return nullptr;
}

void TakeKey(Xfer& x, bool upper) {
  // With no key waiting LastKey keeps its old value, so a loop must clear it after acting on it.
  if (!x.console.KeyWaiting()) return;
  uint8_t ch = x.console.ReadKey();
  // The scan code of a cursor or function key would read as a letter: PgDn as 'Q', Up as 'H'.
  if (ch == 0) x.console.ReadKey();
  if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  x.LastKey = ch;
}

}  // namespace xfer
