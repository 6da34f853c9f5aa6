// The simulated board as the far end of a virtual COM port: a pc::SerialLink that owns a
// board::Board on the machine's clock and scheduler. The programs' hosts attach one to each
// UART that has no device configured.
#pragma once

#include <memory>

#include "board/board.h"
#include "pc/chips/serial_link.h"

namespace board {

class InProcessLink final : public pc::SerialLink, private BoardLine {
 public:
  InProcessLink(pc::Clock& clock, pc::Scheduler& scheduler, BoardOptions options,
                EventLog log = {});

  Board& board() { return board_; }

  // pc::SerialLink
  void Connect(pc::SerialPort* port) override;
  void SetLineFormat(const pc::LineFormat& format) override { board_.SetPcLineFormat(format); }
  void SetModemOutputs(const pc::ModemOutputs& outputs) override { board_.SetPcLines(outputs); }
  void Transmit(uint8_t byte) override { board_.ReceiveByte(byte); }
  void RoomAvailable() override { board_.LineRoom(); }

 private:
  // BoardLine
  bool DeliverByte(uint8_t byte) override;
  void SetBoardOutputs(const BoardOutputs& outputs) override;
  void SendInputs();

  pc::SerialPort* port_ = nullptr;
  BoardOutputs outputs_;
  Board board_;  // last: it reports its outputs while it is built
};

}  // namespace board
