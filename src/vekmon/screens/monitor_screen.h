// The monitor's screen layout: the monitor window (rows 1-24) where the board's output goes,
// and the status line in row 25 with the printer-echo state.
#pragma once

#include "vekmon/core/monitor.h"
#include "vekmon/core/monitor_window.h"

namespace vekmon {

// Headings, values and hot keys stand out in white on the monitor's colours.
constexpr int kWhite = 15;

void DrawStatusLine(Monitor& m);
void ClearMonitorScreen(Monitor& m, bool withStatusLine);
void ClearMonitorWindow(Monitor& m);
// `format` (printed as a format) or message `number` in white, then the monitor's text colour.
void PrintInWhite(Monitor& m, const char* format);
void PrintMessageInWhite(Monitor& m, int16_t number);
// 0 printed, 255 no printer, else the BIOS printer status that stopped it.
int16_t PrintLineToPrinter(Monitor& m, const char* text);

}  // namespace vekmon
