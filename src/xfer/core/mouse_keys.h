// The mouse driver call, the button test and the hot key read of the main screen's loops.
// There is no event queue: each loop pass reads the mouse state once and the key once, and
// every button is tested against that one state.
#pragma once

#include <cstdint>
#include <span>

#include "pc/bios/mouse_driver.h"
#include "xfer/core/panel_buttons.h"
#include "xfer/core/xfer.h"

namespace xfer {

// int 33h functions the main screen uses.
using pc::kMouseHide;
using pc::kMouseReadState;
using pc::kMouseReset;
using pc::kMouseShow;

// AX..DX from MouseRegs (AX = `function`), int 33h, and back. Without a driver the registers
// stay as they were, so no button is ever hit by the mouse.
void MouseCall(Xfer& x, uint16_t function);

// Hit when the last state read shows the left button alone over cells left..right of `row`
// (0-based), or when LastKey is `hotKey`. The key is not consumed.
bool HitButton(const Xfer& x, int left, int right, int row, uint8_t hotKey);
// The same for a button's hit cells and its hot keys.
bool HitButton(const Xfer& x, const PanelButton& button);
// The first button of `table` that is hit, or null.
const PanelButton* FirstHit(const Xfer& x, std::span<const PanelButton> table);

// When a key waits: LastKey = its character, upper-cased (a-z only) when `upper`. A key
// without a character sets LastKey to 0; its scan code is no hot key.
void TakeKey(Xfer& x, bool upper);

}  // namespace xfer
