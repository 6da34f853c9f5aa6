// The settings editor (F5): a full-screen form over a copy of MonitorSetup that steps each
// value through its range and saves the result under a new setup-file name. The running
// settings change only at the next restart, which reads that file.
#pragma once

#include <cstdint>

#include "vekmon/core/monitor.h"
#include "vekmon/core/settings_state.h"

namespace vekmon {

void SettingsEditor(Monitor& m);
// One step of a setting's value, up (+1) or down (-1), wrapping in its range.
int16_t StepSetting(const Monitor& m, int index, int16_t value, int direction);

}  // namespace vekmon
