/*
 * Implements a button as a message procedure whose state is the Button record and the toolkit's
 * mouse record. MsgRun draws it focused and idles the machine until a key or a mouse press ends
 * the wait; the result says which.
 */
#include "toolkit/button.h"

#include "toolkit/box.h"
#include "toolkit/cursor.h"
#include "toolkit/draw.h"
#include "toolkit/keys.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

bool PressInBox(const Toolkit& tk, const Button& b) {
  // The border cells count as inside.
  const MouseState& m = tk.mouse;
  return m.leftPressRow >= b.top && m.leftPressRow <= b.bottom && m.leftPressCol >= b.left &&
         m.leftPressCol <= b.right;
}

void Draw(Toolkit& tk, const Button& b) {
  const uint16_t colour = static_cast<uint16_t>(b.focused ? b.focusAttr : b.attr);
  if (b.framed) DrawBox(tk, colour, b.focused ? 0 : 1, b.top, b.left, b.bottom, b.right);
  if (b.text) PutText(tk, colour, b.textRow, b.textCol, b.text);
}

int16_t Run(Toolkit& tk, Button& b) {
  // Stays 1 after Run returns, until MsgReset clears it.
  b.focused = 1;
  Draw(tk, b);
  SetCursorPos(tk, b.textRow, static_cast<int16_t>(b.textCol + 2));
  for (;;) {
    // A waiting key wins over a mouse press, and lastKey is stored whether or not the key is an
    // exit key.
    if (KeyPressed(tk)) {
      const uint16_t key = GetKey(tk);
      b.lastKey = static_cast<int16_t>(key);
      return InExitKeys(b.exitKeys, key) ? ResExitKey : ResKeyNotHandled;
    }
    if (tk.mouse.leftDown) return PressInBox(tk, b) ? ResClicked : ResMouseAway;
    tk.machine.Idle();
  }
}

}  // namespace

int16_t ButtonProc(Toolkit& tk, int16_t message, Button& b) {
  switch (message) {
    case MsgInit:
      // Wipes position and caption too, so the caller fills those in afterwards.
      b = Button{};
      b.attr = static_cast<int16_t>(tk.colours.normal);
      b.focusAttr = static_cast<int16_t>(tk.colours.highlight);
      b.exitKeys = ButtonExitKeys;
      return 0;
    case MsgDraw:
      Draw(tk, b);
      return 0;
    case MsgRun:
      return Run(tk, b);
    case MsgHitTest:
      return tk.mouse.leftDown && PressInBox(tk, b) ? ResHit : ResMouseAway;
    case MsgReset:
      b.lastKey = 0;
      b.focused = 0;
      if (!b.exitKeys) b.exitKeys = ButtonExitKeys;
      return 0;
    default:
      return 0;
  }
}

}  // namespace toolkit
