// The monitor window (rows 1-24) in the monitor's colours: where the board's output goes, and
// what every screen and message box returns to.
#pragma once

#include "vekmon/core/monitor.h"

namespace vekmon {

void SetMonitorWindow(Monitor& m);

}  // namespace vekmon
