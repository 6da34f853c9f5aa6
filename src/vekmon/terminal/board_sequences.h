// What the monitor sends to the board on its own: the CASIN/CASOUT patch after start-up and
// after a board reset, and the local save/load prompt inside the board's edit buffer.
#pragma once

#include "vekmon/core/monitor.h"

namespace vekmon {

// "M\rFC87\rH\r43 00 C3 52 00 \r" and ESC: stores 43 00 C3 52 00 at FC87.
inline constexpr char kPatchString[] = "M\rFC87\rH\r43 00 C3 52 00 \r\x1b";
constexpr int kPatchLength = 26;

void SendPatchSequence(Monitor& m);
void ShowTransferMenu(Monitor& m);

}  // namespace vekmon
