// The monitor's screen layout: the monitor window (rows 1-24) where the board's output goes,
// and the status line in row 25 with the printer-echo state.
#pragma once

#include "vekmon/terminal/monitor.h"

namespace vekmon {

void SetMonitorWindow(Monitor& m);
void DrawStatusLine(Monitor& m);
void ClearMonitorScreen(Monitor& m, bool withStatusLine);
void ClearMonitorWindow(Monitor& m);
// 0 printed, 255 no printer, else the BIOS printer status that stopped it.
int16_t PrintLineToPrinter(Monitor& m, const char* text);

}  // namespace vekmon
