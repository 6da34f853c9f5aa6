/*
 * Moves bytes between the links' queues and the emulated port or the host descriptor, keeping what
 * the other side does not take yet. Received bytes go on with a later Deliver, or by a scheduled
 * event once RTS lifts a hold; bytes to send go on with the next Flush.
 */
#include "host/serial_link_queues.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host {

void ReceiveQueue::Deliver(pc::SerialPort* port) {
  port_ = port;
  // A byte leaves the queue only after ReceiveByte returns, so a nested call would hand over the
  // same byte twice. It returns here, and the outer loop goes on. Without a port the bytes wait.
  if (!port || delivering_) return;
  delivering_ = true;
  // The hold is asked per byte: the program's receive interrupt, run from inside ReceiveByte,
  // may drop RTS in the middle of a burst.
  while (!bytes_.empty() && !held() && port->ReceiveByte(bytes_.front()))
    bytes_.pop_front();
  delivering_ = false;
}

void ReceiveQueue::FollowRts(bool rts) {
  const bool wasHeld = held();
  rts_ = rts;
  rtsUsed_ = rtsUsed_ || rts;
  // Only a change from held to free with bytes waiting schedules a delivery, and one pending event
  // is enough: RTS high, low, high schedules at the third call.
  if (!wasHeld || held() || bytes_.empty() || machine_.scheduler().IsPending(resume_)) return;
  resume_ = machine_.scheduler().Schedule(machine_.Now(), [this] {
    resume_ = pc::kNoEvent;
    // Checks the hold again, so nothing is delivered if RTS has dropped since.
    Deliver(port_);
  });
}

FlushResult TransmitQueue::Flush(int fd, bool socket) {
  while (!empty()) {
    const uint8_t* data = bytes_.data() + head_;
    const ssize_t written = socket ? send(fd, data, size(), MSG_NOSIGNAL) : write(fd, data, size());
    ++writes_;
    if (written > 0) {
      // If 6 of 10 bytes are taken, head_ moves on by 6 and the next turn offers the last 4.
      head_ += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Keep the unsent tail at the front so the vector does not grow with what has left.
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
      return FlushResult::Pending;
    }
    // A write of 0 bytes sets no errno, so the caller would read a stale reason.
    if (written == 0) errno = EIO;
    return FlushResult::Failed;
  }
  Clear();
  return FlushResult::Done;
}

FlushResult TransmitQueue::FlushBy(int fd, const HostDeadline& deadline, bool socket) {
  for (;;) {
    const FlushResult result = Flush(fd, socket);
    if (result != FlushResult::Pending) return result;
    const pc::Nanos left = deadline.Left();
    if (left <= 0) return result;
    pollfd writable{fd, POLLOUT, 0};
    // Rounded up, since 0.4 ms left would otherwise become 0 and spin; 2.5 ms gives 3. The cap
    // keeps the value within an int.
    const int timeout = static_cast<int>(std::min<pc::Nanos>(left / pc::kMillisecond + 1, 1000));
    if (poll(&writable, 1, timeout) < 0 && errno != EINTR) return FlushResult::Failed;
  }
}

bool WaitForOutputQueue(int fd, const HostDeadline& deadline) {
  constexpr pc::Nanos kPeriod = 2 * pc::kMillisecond;
  for (;;) {
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) < 0 || queued <= 0) return true;
    const pc::Nanos left = deadline.Left();
    if (left <= 0) return false;
    // The last sleep is cut to the time left. A signal that ends it early only brings the next
    // check sooner.
    const pc::Nanos wait = std::min(left, kPeriod);
    const timespec pause{static_cast<time_t>(wait / pc::kSecond),
                         static_cast<long>(wait % pc::kSecond)};
    nanosleep(&pause, nullptr);
  }
}

void TransmitQueue::Clear() {
  bytes_.clear();
  head_ = 0;
}

}  // namespace host
