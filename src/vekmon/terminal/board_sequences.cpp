/*
 * Sends the patch bytes one by one, each answered by the board before the next goes out, and shows
 * the transfer menu when PatchCasInOut is on.
 */
#include "vekmon/terminal/board_sequences.h"

#include <cstring>

#include "vekmon/core/message_numbers.h"
#include "vekmon/core/send_byte.h"
#include "vekmon/files/message_file.h"
#include "vekmon/screens/monitor_screen.h"

namespace vekmon {

void SendPatchSequence(Monitor& m) {
  m.console.Print("\r\n");
  PrintMessage(m, kMsgSwitchingCas);
  std::memcpy(m.term.SendBuffer, kPatchString, kPatchLength);
  for (int i = 0; i < kPatchLength; ++i) {
    SendByte(m, m.term.SendBuffer[i]);
    // 100 ticks of 10 ms allow one second per echo; the first byte without one ends the sequence.
    m.ticks.WaitTicks = 100;
    while (m.ticks.WaitTicks != 0 && !m.rx.RxPending)
      m.machine.Idle();
    if (!m.rx.RxPending) {
      ShowMessageBox(m, kMsgNoAnswer);
      return;
    }
    // The echo is never shown.
    DiscardRxBytes(m.machine, m.port, m.rx);
    // A 60 ms pause on the same WaitTicks counter, which the next byte sets anew.
    WaitForTicks(m.machine, m.ticks, 6);
  }
}

void ShowTransferMenu(Monitor& m) {
  if (m.setup.PatchCasInOut == 0) return;
  ClearMonitorWindow(m);
  m.term.MenuState = kMenuShown;
  m.console.Print("\r\n\n     ");
  PrintHotKeyText(m, kMsgTransferMenu, kWhite);
  m.console.Print("\r\n\n>");
}

}  // namespace vekmon
