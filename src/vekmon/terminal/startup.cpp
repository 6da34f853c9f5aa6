#include "vekmon/terminal/startup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/standard_output.h"
#include "vekmon/core/format_output.h"
#include "vekmon/core/key_codes.h"
#include "vekmon/core/line_input.h"
#include "vekmon/core/message_numbers.h"
#include "vekmon/core/send_byte.h"
#include "vekmon/files/current_directory.h"
#include "vekmon/files/message_file.h"
#include "vekmon/files/setup_file.h"
#include "vekmon/screens/monitor_screen.h"
#include "vekmon/serial/interrupt_controller.h"
#include "vekmon/serial/port_setup.h"
#include "vekmon/serial/uart_driver.h"
#include "vekmon/terminal/board_sequences.h"
#include "vekmon/terminal/key_step.h"
#include "vekmon/terminal/terminal_loop.h"

namespace vekmon {

namespace {

constexpr int kMaxStemLength = 68;
constexpr int kMaxEscTries = 10;
constexpr int32_t kFallbackBaud = 4800;
// A command line the program cannot start with, as for every Linux command.
constexpr int kUsageStatus = 2;

void Stdout(Monitor& m, const char* text) {
  console::WriteStdout(m.machine, text);
}

void ResetStartMembers(Monitor& m) {
  m.term.BoardReady = 0;
  m.term.TransferState = kTransferIdle;
  m.term.PendingTransfer = kPendingNone;
  m.term.KeyCode = 0;
  m.start.ActivePrinterPort = 0;
  m.PrinterEcho = 0;
}

// The language files' common stem: directory, language folder, language name; each step at
// most 68 characters. False when a step is too long.
bool BuildLanguagePaths(Monitor& m) {
  char stem[kPathSize];
  CurrentDirectory(m, stem, sizeof stem);
  if (std::strlen(stem) > kMaxStemLength) return false;
  if (stem[std::strlen(stem) - 1] != '\\') std::strcat(stem, "\\");
  if (std::strlen(stem) + std::strlen(m.setup.Language) > kMaxStemLength) return false;
  std::strcat(stem, m.setup.Language);
  if (std::strlen(stem) + 1 + std::strlen(m.setup.Language) > kMaxStemLength) return false;
  std::strcat(stem, "\\");
  std::strcat(stem, m.setup.Language);
  std::snprintf(m.start.helpPath, kPathSize, "%.70s.hlp", stem);
  std::snprintf(m.start.keywordPath, kPathSize, "%.70s.khl", stem);
  std::snprintf(m.start.messagePath, kPathSize, "%.70s.msg", stem);
  return true;
}

// On this computer a DOS path is a file in the start directory or in the installed data; the
// user is told both, since the DOS path alone does not say where to put the file.
void ShowHostPlaces(Monitor& m, const char* path) {
  for (const std::string& place : m.machine.dos().HostPlacesOf(path)) {
    const std::string line = "  host: " + place + "\n\r";
    Stdout(m, line.c_str());
  }
}

bool LanguageFilesPresent(Monitor& m) {
  for (const char* path : {m.start.helpPath, m.start.keywordPath, m.start.messagePath}) {
    char line[kPathSize + 16];
    std::snprintf(line, sizeof line, "suche File %s: ", path);
    Stdout(m, line);
    if (FileExists(m, path) != 0) {
      Stdout(m, "ERROR \n\r");
      ShowHostPlaces(m, path);
      return false;
    }
    Stdout(m, "OK \n\r");
  }
  return true;
}

int16_t WaitForAnyKey(Monitor& m) {
  int16_t key;
  while ((key = PollKey(m)) == 0)
    m.machine.Idle();
  return key;
}

void ShowStartScreen(Monitor& m) {
  m.console.GoTo(5, 10);
  PrintMessage(m, kMsgTitle);
  m.console.GoTo(5, 12);
  PrintMessage(m, kMsgPressAnyKey);
  m.term.KeyCode = WaitForAnyKey(m);
  m.console.GoTo(5, 14);
  PrintMessage(m, kMsgConnecting);
  WaitForTicks(m.machine, m.ticks, 100);
}

void Greet(Monitor& m) {
  if (!m.term.BoardReady) {
    ShowMessageBox(m, kMsgNoAnswer);
    ClearMonitorWindow(m);
    PrintMessage(m, kMsgNoAnswer);
    m.console.Print("\r\n");
    PrintMessage(m, kMsgNothingSent);
    return;
  }
  ClearMonitorWindow(m);
  PrintFormat(
      m, GetMessage(m, kMsgGreeting),
      {FormatArg(m.setup.ComPort), FormatArg(m.setup.BaudRate), FormatArg(m.start.VersionText)});
  if (m.setup.PatchCasInOut != 0) SendPatchSequence(m);
}

}  // namespace

void SetUpSerialPort(Monitor& m) {
  // A stored rate of 0 or below has no divisor, and one of 1 a divisor the UART's 16 bits
  // cannot hold (a 16-bit rate cannot exceed 115200).
  const int32_t baud = m.setup.BaudRate > 115200 / 65536 ? m.setup.BaudRate : kFallbackBaud;
  m.start.savedIrqVector = SetUpMonitorPort(m.machine, m.port, baud, m.rx);
}

void WaitForBoard(Monitor& m) {
  m.start.tryCounter = 0;
  for (;;) {
    DrainRxBuffer(m.machine, m.port, m.rx, [&m](uint8_t b) {
      if (b == 7) m.term.BoardReady = 1;
      return true;
    });
    if (m.ticks.WaitTicks == 0) {
      SendByte(m, kEscByte);
      ++m.start.tryCounter;
      m.ticks.WaitTicks = 10;
    }
    if (m.start.tryCounter > kMaxEscTries || m.term.BoardReady) return;
    m.machine.Idle();
  }
}

int ReadCommandLine(Monitor& m, int argc, const char* const* argv) {
  if (argc > 2) {
    Stdout(m, "ERROR: to many parameters\n\r");
    return kUsageStatus;
  }
  if (argc == 2) {
    if (CheckFileName(argv[1]) != 0) {
      Stdout(m, "ERROR: wrong format of filename\n\r");
      return kUsageStatus;
    }
    std::snprintf(m.start.SetupFileName, kSetupFileNameSize, "%s", argv[1]);
  } else {
    std::snprintf(m.start.SetupFileName, kSetupFileNameSize, "%s", kDefaultSetupFileName);
  }
  return 0;
}

StartResult StartMonitor(Monitor& m) {
  m.messageLines = {};  // each start reads the message file afresh, once
  CurrentDirectory(m, m.start.StartDirectory, kPathSize);
  AnchorInstalledData(m);
  m.console.SetWindow(1, 1, 80, 25);
  m.console.ClearWindow();
  Stdout(m, "VEK-Monitor\n\r");
  ResetStartMembers(m);
  SetDefaultSetup(m.setup);
  if (FileExists(m, m.start.SetupFileName) == 0) {
    ReadSetupFile(m, m.start.SetupFileName);
  } else {
    Stdout(m, "ERROR: setupfile not found, set default value\n\r");
    Stdout(m, "<press any key to continue>\n\r");
    m.console.ReadKey();
    if (m.console.KeyWaiting()) m.console.ReadKey();  // the scan code of an extended key
  }
  m.start.VersionText = kVersionText;
  m.TransferFileName[0] = 0;
  if (!BuildLanguagePaths(m)) {
    Stdout(m, "ERROR: pathname to long");
    return StartResult::Ended;
  }
  m.start.ActivePrinterPort = m.setup.PrinterPort;
  if (!LanguageFilesPresent(m)) return StartResult::Ended;

  SetTickTimer(m.machine, m.ticks, m.tick, true);
  std::snprintf(m.start.menuLineText, kPathSize, "%s", GetMessage(m, kMsgStatusLine));
  ClearMonitorScreen(m, true);
  ShowStartScreen(m);

  m.port.irq = m.setup.ComIrq;
  m.port.base = ComPortBase(m.machine, m.setup.ComPort);
  if (m.port.base != 0) {
    SetUpSerialPort(m);
    WaitForBoard(m);
  }
  Greet(m);
  return m.term.KeyCode == kKeyF10 ? StartResult::ShutdownRequested : StartResult::EnterLoop;
}

void ReleasePort(Monitor& m) {
  if (m.port.base == 0) return;
  UartUninstall(m.machine, m.port.base, m.port.irq, m.start.savedIrqVector);
  m.start.savedIrqVector = nullptr;
}

void RestartMonitor(Monitor& m) {
  m.console.SetWindow(1, 1, 80, 25);
  m.console.ClearWindow();
  ReleasePort(m);
  SetTickTimer(m.machine, m.ticks, m.tick, false);
  // The start-up runs again in the current directory, which becomes the start directory; the
  // installed data follows it there, so a directory of the user's own still finds the
  // language files and, without a setup file of its own, the default one.
}

void ShutdownMonitor(Monitor& m) {
  if (m.port.base != 0) {
    SendByte(m, kEscByte);
    ReleasePort(m);
  }
  SelectDrive(m, static_cast<uint8_t>((m.start.StartDirectory[0] | 0x20) - 'a'));
  ClearMonitorScreen(m, false);
  m.console.SetBackgroundColour(0);
  m.console.SetTextColour(7);
  m.console.ClearWindow();
  SetTickTimer(m.machine, m.ticks, m.tick, false);
}

int RunMonitorProgram(Monitor& m, int argc, const char* const* argv) {
  if (const int status = ReadCommandLine(m, argc, argv)) return status;
  for (;;) {
    switch (StartMonitor(m)) {
      case StartResult::Ended:
        return 1;
      case StartResult::ShutdownRequested:
        ShutdownMonitor(m);
        return 0;
      case StartResult::EnterLoop:
        break;
    }
    if (RunTerminalLoop(m) == LoopExit::Shutdown) {
      ShutdownMonitor(m);
      return 0;
    }
    RestartMonitor(m);
  }
}

}  // namespace vekmon
