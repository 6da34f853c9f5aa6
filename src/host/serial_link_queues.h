// The byte queues of the host serial links: received bytes wait in a ReceiveQueue until the
// UART has room, bytes to send wait in a TransmitQueue until the descriptor takes them. The
// device link and the RFC 2217 link each keep one of both.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "pc/chips/serial_link.h"
#include "pc/machine/machine.h"

namespace host {

class ReceiveQueue {
 public:
  explicit ReceiveQueue(pc::Machine& machine) : machine_(machine) {}
  ~ReceiveQueue() { machine_.scheduler().Cancel(resume_); }
  ReceiveQueue(const ReceiveQueue&) = delete;
  ReceiveQueue& operator=(const ReceiveQueue&) = delete;

  void Append(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  // Hands bytes to the port until it refuses one (the refused byte stays first in line) or
  // until the program's RTS asks the line to hold. The port is kept for the resume below.
  void Deliver(pc::SerialPort* port);
  // Follows the program's RTS. Once the program has raised RTS it uses it for flow control:
  // RTS low then holds every byte here, as a far end that obeys RTS would. A pseudo terminal
  // has no line to pause its far end with, and a device's or a server's far end may have bytes
  // on the way when RTS drops. A program that never raises RTS receives regardless. When this
  // lifts a hold on waiting bytes they go on at the next machine call, not from inside the
  // program's register write.
  void FollowRts(bool rts);
  bool held() const { return rtsUsed_ && !rts_; }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

 private:
  std::deque<uint8_t> bytes_;
  pc::Machine& machine_;
  pc::SerialPort* port_ = nullptr;
  pc::EventId resume_ = pc::kNoEvent;
  bool delivering_ = false;  // the port may ask for more from inside ReceiveByte
  bool rtsUsed_ = false;
  bool rts_ = false;
};

enum class FlushResult { Done, Pending, Failed };

// A deadline on the host's monotonic clock, for the waits of a link that drains at the end:
// they block in the kernel whatever clock the machine runs on.
class HostDeadline {
 public:
  explicit HostDeadline(pc::Nanos fromNow)
      : at_(std::chrono::steady_clock::now() + std::chrono::nanoseconds(fromNow)) {}
  pc::Nanos Left() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at_ -
                                                                std::chrono::steady_clock::now())
        .count();
  }

 private:
  std::chrono::steady_clock::time_point at_;
};

class TransmitQueue {
 public:
  void Push(uint8_t byte) { bytes_.push_back(byte); }
  void Append(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  // Writes what the descriptor takes now. Pending: it would block (wait for POLLOUT). Failed:
  // errno tells why; the bytes stay queued. Sockets are written without raising SIGPIPE.
  FlushResult Flush(int fd, bool socket = false);
  // The same, waiting for the descriptor to take more until `deadline`: Done, or Pending when
  // the deadline came first, or Failed.
  FlushResult FlushBy(int fd, const HostDeadline& deadline, bool socket = false);
  size_t size() const { return bytes_.size() - head_; }
  bool empty() const { return size() == 0; }
  void Clear();
  // How many writes the queue has made to its descriptors (what a wake-up per byte costs).
  uint64_t writes() const { return writes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t head_ = 0;
  uint64_t writes_ = 0;
};

// Waits until the kernel has sent what was written to `fd` (a tty's output queue; on a TCP
// socket, what the far end has not acknowledged), or `deadline` comes. False when bytes are
// still queued then; true also when `fd` keeps no such count.
bool WaitForOutputQueue(int fd, const HostDeadline& deadline);

}  // namespace host
