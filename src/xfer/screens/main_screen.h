// xfer's control flow: the start screen, the port question, the baud box, and the main loop
// that tests the ten buttons in their fixed order and runs the action of each one hit.
#pragma once

#include <cstdint>

#include "xfer/core/panel_buttons.h"
#include "xfer/core/xfer.h"

namespace xfer {

// QUIT ends the program with this status.
constexpr int kQuitStatus = 1;

// The start-up from the mouse reset to the button bar: asks for the port and sets it up at
// 4800 baud.
void StartUp(Xfer& x);
void DrawBaudBox(Xfer& x);
// Passes of the main loop until QUIT; returns the exit status.
int RunMainLoop(Xfer& x);
// The whole program.
int RunXfer(Xfer& x);

// BIOS serial service function 0 on PortNumber with `parameters`.
void InitialisePort(Xfer& x, uint8_t parameters);

}  // namespace xfer
