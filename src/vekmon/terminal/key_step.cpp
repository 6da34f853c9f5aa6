#include "vekmon/terminal/key_step.h"

#include "vekmon/core/key_codes.h"
#include "vekmon/core/send_byte.h"
#include "vekmon/screens/file_chooser.h"
#include "vekmon/screens/help_display.h"
#include "vekmon/screens/monitor_screen.h"
#include "vekmon/screens/settings_editor.h"
#include "vekmon/serial/sender.h"
#include "vekmon/terminal/board_sequences.h"
#include "vekmon/terminal/key_translation.h"

namespace vekmon {

namespace {

bool GateClosed(const Monitor& m) {
  return m.term.BoardReady && m.ticks.WaitTicks != 0;
}

void SendKey(Monitor& m) {
  TerminalState& t = m.term;
  if (!t.BoardReady) return;  // the key is dropped
  t.SendBuffer[0] = static_cast<uint8_t>(t.KeyCode & 0xFF);
  SendBytes(m.machine, m.port.base, m.ticks, t.SendBuffer, static_cast<uint16_t>(t.SendCount));
  m.ticks.WaitTicks = 3;
}

KeyStepResult RunFunctionKey(Monitor& m) {
  switch (m.term.KeyCode) {
    case kKeyF1:
      ShowHelpPages(m);
      break;
    case kKeyF2:
      m.PrinterEcho = !m.PrinterEcho;
      DrawStatusLine(m);
      break;
    case kKeyF3:
      ClearMonitorWindow(m);
      if (m.port.base != 0) {
        SendByte(m, kEscByte);
      }
      break;
    case kKeyF4:
      FileChooser(m);
      break;
    case kKeyF5:
      SettingsEditor(m);
      break;
    case kKeyF6:
      return KeyStepResult::Restart;
    case kKeyF10:
      return KeyStepResult::Shutdown;
    case kKeyShiftF1:
      ShowKeywordList(m);
      break;
    case kKeyCtrlF1:
      SearchKeywordHelp(m);
      break;
    default:
      break;
  }
  return KeyStepResult::Continue;
}

}  // namespace

KeyStepResult RunKeyStep(Monitor& m) {
  TerminalState& t = m.term;
  t.SendCount = 1;
  t.CursorKeyFlag = 0;
  // A key that meets the closed gate stays in the keyboard buffer until the gate opens, so
  // keys typed or pasted faster than the board takes them go out in order at its pace. The
  // receive step runs meanwhile; the tick that opens the gate ends its wait.
  t.KeyCode = GateClosed(m) ? 0 : PollKey(m);
  if (TranslateKey(t).showTransferMenu) ShowTransferMenu(m);
  if (t.KeyCode >= 1 && t.KeyCode <= 255) {
    SendKey(m);
    return KeyStepResult::ReceiveSkipped;
  }
  return RunFunctionKey(m);
}

}  // namespace vekmon
