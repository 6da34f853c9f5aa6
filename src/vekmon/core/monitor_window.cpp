/*
 * Reads the colours from the setup at each call, so changed settings take effect with the next
 * one.
 */
#include "vekmon/core/monitor_window.h"

namespace vekmon {

void SetMonitorWindow(Monitor& m) {
  m.console.SetWindow(1, 1, 80, 24);
  m.console.SetTextColour(m.setup.MonitorTextColour);
  m.console.SetBackgroundColour(m.setup.MonitorBackColour);
}

}  // namespace vekmon
