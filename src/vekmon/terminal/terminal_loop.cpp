#include "vekmon/terminal/terminal_loop.h"

#include <cctype>
#include <cstring>
#include <string>

#include "vekmon/core/send_byte.h"
#include "vekmon/files/hex_capture.h"
#include "vekmon/files/hex_send.h"
#include "vekmon/files/message_file.h"
#include "vekmon/screens/monitor_screen.h"
#include "vekmon/terminal/board_sequences.h"
#include "vekmon/terminal/key_step.h"

namespace vekmon {

namespace {

bool LineHas(const TerminalState& t, const char* text) {
  return std::strstr(reinterpret_cast<const char*>(t.CurrentLine), text) != nullptr;
}

// The board takes its commands in small letters too, but only SAVE and LOAD in capitals start
// a transfer here: the line shows the command in any other case.
bool LineHasSmallLetterTransfer(const TerminalState& t) {
  std::string line(reinterpret_cast<const char*>(t.CurrentLine));
  for (char& c : line)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return line.find("save") != std::string::npos || line.find("load") != std::string::npos;
}

void HintSmallLetters(Monitor& m) {
  if (m.smallLetterHintShown || !LineHasSmallLetterTransfer(m.term)) return;
  m.smallLetterHintShown = true;
  m.machine.Notice(GetMessage(m, kMsgSmallLetterTransfer));
}

void CollectByte(TerminalState& t, uint8_t b) {
  if (b == 8) {
    if (t.LineLength > 0) --t.LineLength;
  } else if (t.LineLength < kCurrentLineSize - 1) {
    // Bytes beyond the line's room are still shown, but not kept.
    t.CurrentLine[t.LineLength++] = b;
  }
  t.CurrentLine[t.LineLength] = 0;
}

void RecognisePrompt(TerminalState& t) {
  if (t.EditMode != kEditModeOff) return;
  if (LineHas(t, "KMD >")) t.BoardMode = kModeCommand;
  if (LineHas(t, "KMD+>")) t.BoardMode = kModeCommandPlus;
  if (LineHas(t, "SPS>")) t.BoardMode = kModeSps;
  if (t.CurrentLine[0] == '>') t.BoardMode = kModeGreater;
}

void ClearScreenByte(Monitor& m) {
  TerminalState& t = m.term;
  if (t.MenuState != kMenuNone) return;
  ClearMonitorWindow(m);
  if (t.SeenCtrlA == 0 && t.EditMode == kEditModeOn) {
    if (t.PrintState == kPrintEveryLine) {
      t.PrintState = kPrintOff;
    } else if (t.PrintState == kPrintListing) {
      t.PrintState = kPrintEveryLine;
      t.LineLength = 0;
      t.CurrentLine[0] = 0;
    }
  }
}

void StartTransfersOfLine(Monitor& m) {
  TerminalState& t = m.term;
  switch (t.BoardMode) {
    case kModeCommand:
      if (LineHas(t, "KMD >")) {
        if (LineHas(t, "SAVE")) {
          t.PendingTransfer = kPendingCapture;
        } else if (LineHas(t, "LOAD")) {
          t.PendingTransfer = kPendingSend;
          t.TransferState = kTransferRunning;
          SendByte(m, '\r');
        } else {
          HintSmallLetters(m);
        }
      }
      if (LineHas(t, "RESET")) {
        t.TransferState = kTransferIdle;
        t.PendingTransfer = kPendingNone;
        SendPatchSequence(m);
      }
      break;
    case kModeGreater:
      if (LineHas(t, "SAVE")) RunCapture(m);
      if (LineHas(t, "LOAD")) RunSend(m);
      break;
    case kModeSps:
      if (LineHas(t, "SPS>")) {
        if (LineHas(t, "WRITE")) RunCapture(m);
        if (LineHas(t, "READ")) RunSend(m);
      }
      break;
    case kModeEditBuffer:
      if (!LineHas(t, "<")) {
        if (LineHas(t, "> SAVE")) RunCapture(m);
        if (LineHas(t, "> LOAD")) RunSend(m);
      }
      break;
    default:
      break;
  }
}

void CopyLineToPrinter(Monitor& m) {
  TerminalState& t = m.term;
  if (m.start.ActivePrinterPort == 0 || !(m.PrinterEcho || t.PrintState == kPrintEveryLine) ||
      t.TransferState != kTransferIdle || t.MenuState != kMenuNone) {
    return;
  }
  if (LineHas(t, "==> SPACE") && t.EditMode == kEditModeOff) {
    t.CurrentLine[0] = '\n';
    t.CurrentLine[1] = '\r';
    t.CurrentLine[2] = 0;
    t.LineLength = 2;
  }
  const int16_t status = PrintLineToPrinter(m, reinterpret_cast<const char*>(t.CurrentLine));
  if (status == 0) return;
  ShowMessageBox(m, status);
  // One box for a printer that fails, not one for every line the board sends: the copy goes
  // off, which the status line shows, until F2 (or the edit buffer's print keys) asks again.
  m.PrinterEcho = 0;
  if (t.PrintState == kPrintEveryLine) t.PrintState = kPrintOff;
  DrawStatusLine(m);
}

void EndOfLine(Monitor& m) {
  TerminalState& t = m.term;
  if (LineHas(t, "EDIT-BUFFER")) {
    t.BoardMode = kModeEditBuffer;
    t.EditMode = kEditModeOn;
    t.MenuState = kMenuNone;
    t.PrintState = kPrintOff;
    t.SeenCtrlF = t.SeenCtrlZ = t.SeenCtrlB = t.SeenCtrlG = t.SeenCtrlA = 0;
  }
  StartTransfersOfLine(m);
  if (t.PendingTransfer == kPendingCapture && LineHas(t, "STOP")) {
    t.PendingTransfer = kPendingNone;
    RunCapture(m);
  } else if (t.PendingTransfer == kPendingSend && LineHas(t, "START")) {
    t.PendingTransfer = kPendingNone;
    RunSend(m);
  }
  CopyLineToPrinter(m);
  t.LineLength = 0;
  t.CurrentLine[0] = 0;
}

bool IsMenuLetter(int16_t key) {
  switch (key) {
    case 'S':
    case 's':
    case 'L':
    case 'l':
    case 'E':
    case 'e':
      return true;
    default:
      return false;
  }
}

// The answer bytes keep the key gate's spacing, but wait for the gate instead of being dropped
// while it is closed: the key that opened the prompt has just set it, and the board's ">"
// comes within a character time or two. A dropped "C" would leave the board waiting for its
// device letter and the save or load would never start.
void SendAfterTheGate(Monitor& m, uint8_t byte) {
  while (m.ticks.WaitTicks != 0)
    m.machine.Idle();
  if (!m.term.BoardReady) return;
  SendByte(m, byte);
  m.ticks.WaitTicks = 3;
}

// The board asked for its save/load device after the local prompt: answer "C" and the letter.
void AnswerMenu(Monitor& m) {
  SendAfterTheGate(m, 'C');
  int16_t key;
  while (!IsMenuLetter(key = PollKey(m))) {
    if (key == 0) m.machine.Idle();
  }
  SendAfterTheGate(m, static_cast<uint8_t>(key));
  m.term.MenuState = kMenuAnswered;
}

void ShowByte(Monitor& m, uint8_t b) {
  TerminalState& t = m.term;
  if (b == '>' && t.MenuState == kMenuAnswered) {
    t.MenuState = kMenuNone;
    m.console.GoTo(m.console.WhereColumn() - 1, m.console.WhereRow());
  } else if (b == '>' && t.MenuState == kMenuShown) {
    AnswerMenu(m);
    return;
  }
  if (t.TransferState == kTransferIdle && t.MenuState == kMenuNone) m.console.PutChar(b);
}

}  // namespace

void ProcessReceivedByte(Monitor& m, uint8_t b) {
  TerminalState& t = m.term;
  console::Console& con = m.console;
  t.currentByte = b;
  CollectByte(t, b);
  RecognisePrompt(t);
  switch (b) {
    case 7:
      if (m.setup.BeepOnEsc == 1) con.PutChar(7);
      return;
    case 11:
      con.GoTo(con.WhereColumn(), con.WhereRow() - 1);
      return;
    case 12:
      con.GoTo(con.WhereColumn() + 1, con.WhereRow());
      return;
    case 22:
      if (con.WhereRow() == 24) {
        con.PutChar('\n');
      } else {
        con.GoTo(con.WhereColumn(), con.WhereRow() + 1);
      }
      return;
    case 123:
      con.GoTo(con.WhereColumn() - 1, con.WhereRow());
      return;
    case 126:
      con.ClearToEndOfLine();
      return;
    case 26:
      ClearScreenByte(m);
      return;
    case 13:
      EndOfLine(m);
      break;
    default:
      break;
  }
  ShowByte(m, b);
}

bool RunTerminalPass(Monitor& m, LoopExit& exit) {
  switch (RunKeyStep(m)) {
    case KeyStepResult::Restart:
      exit = LoopExit::Restart;
      return false;
    case KeyStepResult::Shutdown:
      exit = LoopExit::Shutdown;
      return false;
    case KeyStepResult::ReceiveSkipped:
      return true;
    case KeyStepResult::Continue:
      break;
  }
  const bool hadKey = m.term.KeyCode != 0;
  const bool received = DrainRxBuffer(m.machine, m.port, m.rx, [&m](uint8_t b) {
    ProcessReceivedByte(m, b);
    return true;
  });
  if (!received && !hadKey) {
    WaitForInput(m.machine, m.tick);  // nothing typed, nothing received: wait for either
  }
  return true;
}

LoopExit RunTerminalLoop(Monitor& m) {
  LoopExit exit = LoopExit::Shutdown;
  while (RunTerminalPass(m, exit)) {
  }
  return exit;
}

}  // namespace vekmon
