// The beginning and the end of the monitor: command line, start-up to the greeting, the
// restart (F6) and the shutdown (F10). No path out leaves the timer or the COM IRQ hooked.
#pragma once

#include "vekmon/core/monitor.h"

namespace vekmon {

// The whole program after the host options: returns the exit status.
int RunMonitorProgram(Monitor& m, int argc, const char* const* argv);

// The command line: 0 when it was accepted (SetupFileName is set), else the exit status.
int ReadCommandLine(Monitor& m, int argc, const char* const* argv);

enum class StartResult { EnterLoop, ShutdownRequested, Ended };
// The start-up sequence up to the greeting.
StartResult StartMonitor(Monitor& m);
// The serial port set up in the start-up's order, with the receive handler installed.
void SetUpSerialPort(Monitor& m);
// Up to eleven ESC, 100 ms apart, until the board answers with BEL (BoardReady).
void WaitForBoard(Monitor& m);
// The release steps: port, then the tick.
void ReleasePort(Monitor& m);
void RestartMonitor(Monitor& m);
void ShutdownMonitor(Monitor& m);

}  // namespace vekmon
