// A monitor whose COM1 leads to a scripted far end: the serial port set up as the start-up
// does, the tick on, the board counted as ready, and a small message file. The terminal loop
// runs for a stretch of virtual time at a time.
#pragma once

#include <optional>

#include "pc/bios/bios_printer.h"
#include "pc/machine/com_port.h"
#include "support/scripted_link.h"
#include "vekmon/monitor_fixture.h"
#include "vekmon/screens/monitor_screen.h"
#include "vekmon/serial/uart_driver.h"
#include "vekmon/terminal/startup.h"
#include "vekmon/terminal/terminal_loop.h"

namespace vekmon {

class LinkedMonitor : public MonitorFixture {
 public:
  LinkedMonitor() : link(tm.pc().Attach<pc::ScriptedLink>(1, tm.machine())), uart(tm.pc().uart(1)) {
    link.SetInputs({.cts = true, .dsr = true, .dcd = true});
    UseMessages(
        "10109 CASIN/CASOUT werden umgestellt\r\n"
        "10114 ~Save  ~Load  ~Ende\r\n"
        "10115 save/load klein\r\n"
        "2001 Die Platine antwortet nicht\r\n"
        "30000 F1 Hilfe  F2 Drucker (---)  F10 Ende\r\n");
    SetTickTimer(tm.machine(), m.ticks, m.tick, true);
    m.port.irq = 4;
    m.port.base = ComPortBase(tm.machine(), 1);
    SetUpSerialPort(m);
    m.term.BoardReady = 1;
    SetMonitorWindow(m);
    con.ClearWindow();
    tm.RunFor(10 * pc::kMillisecond);
    link.ClearTransmitted();
  }
  ~LinkedMonitor() {
    ReleasePort(m);
    SetTickTimer(tm.machine(), m.ticks, m.tick, false);
  }

  // Runs the terminal loop for `duration`; the exit when F6 or F10 ended it sooner.
  std::optional<LoopExit> RunLoop(pc::Nanos duration) {
    std::optional<LoopExit> exit;
    try {
      tm.RunProgram([&] { exit = RunTerminalLoop(m); }, duration);
    } catch (const pc::TimeLimitReached&) {
    }
    return exit;
  }
  // The board sends `bytes`; the loop runs until they are shown.
  void FromBoard(std::string_view bytes, pc::Nanos settle = 200 * pc::kMillisecond) {
    link.Inject(bytes);
    RunLoop(pc::CharacterTime(link.format()) * static_cast<pc::Nanos>(bytes.size()) + settle);
  }

  pc::ScriptedLink& link;  // COM1's far end, kept by the PC
  pc::Uart16550& uart;
};

}  // namespace vekmon
