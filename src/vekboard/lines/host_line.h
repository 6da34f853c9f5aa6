// What vekboard's event loop needs of a host line (pty, serial device, RFC 2217 server): a
// board::BoardLine with descriptors to wait on, as pollables of the loop. Output is buffered
// in the line and written when the descriptor takes it; a full buffer holds the board back
// instead of losing bytes.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_line.h"
#include "board/event_log.h"
#include "host/pollable.h"

namespace vekboard {

class HostLine : public board::BoardLine {
 public:
  // Lines hand the board's bytes to the host in pieces of at most this much.
  static constexpr size_t kOutputLimit = 4096;

  // The board is made after its line; it is attached before the loop starts.
  virtual void Attach(board::Board& board) = 0;
  // Where a program connects ("/dev/pts/3", "rfc2217://127.0.0.1:7000").
  virtual std::string Address() const = 0;
  // The line's descriptors; the line owns them and they live as long as it does.
  virtual std::vector<host::Pollable*> Pollables() = 0;
};

}  // namespace vekboard
