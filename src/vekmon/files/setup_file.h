// The setup file: MonitorSetup's defaults, and the line-oriented text file it is kept in,
// every value on its own line under a German label. Read strictly by line position.
#pragma once

#include "vekmon/core/monitor.h"
#include "vekmon/core/setup_record.h"

namespace vekmon {

void SetDefaultSetup(MonitorSetup& setup);
// Both work on `name` in the start directory.
void WriteSetupFile(Monitor& m, const MonitorSetup& setup, const char* name);
// Returns whether the file could be written (the settings editor reports a failure).
bool WriteSetupFileChecked(Monitor& m, const MonitorSetup& setup, const char* name);
void ReadSetupFile(Monitor& m, const char* name);

}  // namespace vekmon
