// The board's line side: where its bytes and modem outputs go. An in-process link to a UART,
// or vekboard's pty, serial device or RFC 2217 connection implements it.
#pragma once

#include <cstdint>

namespace board {

struct BoardOutputs {
  bool rts = false;  // the PC's CTS
  bool dtr = false;  // the PC's DSR and DCD
  bool operator==(const BoardOutputs&) const = default;
};

class BoardLine {
 public:
  virtual ~BoardLine() = default;
  // A byte whose last stop bit has left the board. False: the far end has no room; the board
  // holds the byte and offers it again after Board::LineRoom().
  virtual bool DeliverByte(uint8_t byte) = 0;
  virtual void SetBoardOutputs(const BoardOutputs& outputs) = 0;
  // The board is about to time a character, one it sends or one it received: a line that
  // learns the PC's line format only by asking its host (a pseudo terminal tells nobody of a
  // change) asks now and passes it on with Board::SetPcLineFormat. So an idle line asks
  // nothing and wakes nobody.
  virtual void RefreshPcFormat() {}
};

}  // namespace board
