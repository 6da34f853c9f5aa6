// The byte queues of the host serial links: received bytes wait in a ReceiveQueue until the
// UART has room, bytes to send wait in a TransmitQueue until the descriptor takes them. The
// device link and the RFC 2217 link each keep one of both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "pc/serial_link.h"

namespace host {

class ReceiveQueue {
 public:
  void Append(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  // Hands bytes to the port until it refuses one; the refused byte stays first in line.
  void Deliver(pc::SerialPort* port);
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

 private:
  std::deque<uint8_t> bytes_;
  bool delivering_ = false;  // the port may ask for more from inside ReceiveByte
};

enum class FlushResult { Done, Pending, Failed };

class TransmitQueue {
 public:
  void Push(uint8_t byte) { bytes_.push_back(byte); }
  void Append(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  // Writes what the descriptor takes now. Pending: it would block (wait for POLLOUT). Failed:
  // errno tells why; the bytes stay queued. Sockets are written without raising SIGPIPE.
  FlushResult Flush(int fd, bool socket = false);
  size_t size() const { return bytes_.size() - head_; }
  bool empty() const { return size() == 0; }
  void Clear();

 private:
  std::vector<uint8_t> bytes_;
  size_t head_ = 0;
};

}  // namespace host
