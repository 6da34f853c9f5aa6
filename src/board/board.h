// One simulated VEK-CPU 8088 board: memory, monitor, file receiver, the 8088 that runs the
// programs G starts (board/cpu.h says which emulator and why), and its serial side with its
// own line timing. It runs on a clock and a scheduler and talks through a BoardLine, so
// it serves an in-process UART (board::InProcessLink) as well as vekboard's host lines.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "board/board_line.h"
#include "board/board_memory.h"
#include "board/board_options.h"
#include "board/event_log.h"
#include "board/file_receiver.h"
#include "board/monitor_firmware.h"
#include "board/program_runner.h"
#include "board/transmitter.h"
#include "pc/chips/serial_link.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace board {

// The firmware's reaction time to a received byte.
constexpr pc::Nanos kAnswerDelay = 1 * pc::kMillisecond;
constexpr int kDefaultBaud = 9600;

class Board {
 public:
  // Powers up: memory with the demo bytes (and options.memoryFile), modem outputs raised.
  Board(pc::Clock& clock, pc::Scheduler& scheduler, BoardLine& line, BoardOptions options,
        EventLog log = {});
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // --- The line side --------------------------------------------------------------------------
  // A byte from the PC, whole (its stop bit has arrived).
  void ReceiveByte(uint8_t byte);
  // The PC's DTR and RTS: the board's DSR and CTS.
  void SetPcLines(const pc::ModemOutputs& pc);
  // The rate and format the PC programmed; the board follows the rate unless it is fixed.
  void SetPcLineFormat(const pc::LineFormat& format);
  // The far end has room again for a byte it refused.
  void LineRoom() { transmitter_.LineRoom(); }

  // --- The board itself -----------------------------------------------------------------------
  void PressReset();
  // A program on the board prints options.burst bytes of text lines, whatever the monitor is
  // doing: a long burst that tries the PC's flow control. The lines hold nothing the PC reacts
  // to (no colon, BEL, prompt or "RESET").
  void SendBurst();
  BoardMemory& memory() { return *memory_; }
  const BoardMemory& memory() const { return *memory_; }
  BoardOutputs outputs() const { return outputs_; }
  bool patched() const { return monitor_.patched(); }
  int baud() const;
  // Why options.memoryFile could not be loaded; empty when it was (or none was given).
  const std::string& startError() const { return startError_; }

 private:
  void ProcessInput();
  void Escape();
  void UpdateOutputs();
  void UpdateLine();
  void Log(const std::string& line) const;

  pc::Clock& clock_;
  pc::Scheduler& scheduler_;
  BoardLine& line_;
  BoardOptions options_;
  EventLog log_;
  BoardRam memory_;
  Transmitter transmitter_;
  ProgramRunner program_;
  MonitorFirmware monitor_;
  FileReceiver receiver_;
  std::deque<uint8_t> input_;
  pc::EventId inputEvent_ = pc::kNoEvent;
  pc::ModemOutputs pcLines_;
  pc::LineFormat pcFormat_;
  bool formatKnown_ = false;
  BoardOutputs outputs_;
  bool outputsSent_ = false;
  int escapes_ = 0;
  std::string startError_;
};

}  // namespace board
