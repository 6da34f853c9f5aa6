// The monitor terminal's whole state: one object that main creates and every operation of
// the monitor takes by reference, so tests can run several monitors in one process.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "pc/machine/machine.h"
#include "vekmon/core/message_lines.h"
#include "vekmon/core/settings_state.h"
#include "vekmon/core/setup_record.h"
#include "vekmon/core/terminal_state.h"
#include "vekmon/serial/rx_buffer.h"
#include "vekmon/serial/tick_timer.h"

namespace vekmon {

constexpr int kPathSize = 80;
constexpr int kSetupFileNameSize = 13;  // 12 characters and NUL
constexpr int kMessageTextSize = 80;
constexpr int kFullScreenSaveSize = 4096;

inline constexpr char kVersionText[] = "Version 3.4 (13.01.2001)";
inline constexpr char kDefaultSetupFileName[] = "vek.cfg";

// What the start-up keeps for the whole run.
struct StartupState {
  char SetupFileName[kSetupFileNameSize] = "";
  char StartDirectory[kPathSize] = "";
  const char* VersionText = kVersionText;
  char helpPath[kPathSize] = "";
  char keywordPath[kPathSize] = "";
  char messagePath[kPathSize] = "";
  char menuLineText[kPathSize] = "";
  int16_t ActivePrinterPort = 0;
  pc::InterruptHandler savedIrqVector;
  int16_t tryCounter = 0;
};

struct Monitor {
  Monitor(pc::Machine& m, console::Console& c) : machine(m), console(c) {}

  pc::Machine& machine;
  console::Console& console;
  MonitorSetup setup;
  TerminalState term;
  StartupState start;
  RxBuffer rx;
  SerialPortConfig port;  // the port base found at start-up (0: none) and its IRQ
  TickCounters ticks;
  TickState tick;
  char MessageText[kMessageTextSize] = "";
  MessageLines messageLines;
  int16_t PrinterEcho = 0;
  char TransferFileName[kPathSize] = "";
  uint8_t FullScreenSave[kFullScreenSaveSize] = {};
  SettingsEditorState settingsEditor;
  // The hint that save and load in small letters transfer no file was given (once a run).
  bool smallLetterHintShown = false;
};

}  // namespace vekmon
