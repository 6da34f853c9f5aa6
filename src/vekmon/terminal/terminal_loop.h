// The terminal loop: each pass reads at most one key and either sends it or shows what the
// board sent since the last pass, following the board's prompts line by line and starting the
// automatic actions (capture, send, patch, printer copy, the save/load prompt's answer).
#pragma once

#include <cstdint>

#include "vekmon/core/monitor.h"

namespace vekmon {

enum class LoopExit { Restart, Shutdown };

// Runs passes until F6 or F10.
LoopExit RunTerminalLoop(Monitor& m);
// One pass; returns whether the loop goes on (and if not, why in `exit`).
bool RunTerminalPass(Monitor& m, LoopExit& exit);
void ProcessReceivedByte(Monitor& m, uint8_t b);

}  // namespace vekmon
