/*
 * Moves bytes between a descriptor and the board; holding_ remembers that a byte was refused and
 * the board is owed a LineRoom call.
 */
#include "vekboard/lines/descriptor_line.h"

#include <poll.h>
#include <unistd.h>

namespace vekboard {

short DescriptorLine::PollEvents() const {
  // Asks for POLLOUT only while output waits, since an idle writable descriptor would keep waking
  // the poll.
  return static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT));
}

void DescriptorLine::OnPollReady(short revents) {
  if (revents & POLLOUT) Flush();
  if (!(revents & POLLIN)) return;
  uint8_t buffer[512];
  const ssize_t n = read(LineFd(), buffer, sizeof buffer);
  for (ssize_t i = 0; i < n; ++i)
    board_->ReceiveByte(buffer[i]);
}

bool DescriptorLine::DeliverByte(uint8_t byte) {
  if (output_.size() >= kOutputLimit) {
    holding_ = true;
    return false;
  }
  output_ += static_cast<char>(byte);
  Flush();
  return true;
}

void DescriptorLine::Flush() {
  while (!output_.empty()) {
    const ssize_t n = write(LineFd(), output_.data(), output_.size());
    if (n <= 0) break;  // EAGAIN: the far end's queue is full until it reads
    output_.erase(0, static_cast<size_t>(n));
  }
  if (holding_ && output_.size() < kOutputLimit) {
    // Cleared before the call, as the board may deliver again from within it.
    holding_ = false;
    board_->LineRoom();
  }
}

}  // namespace vekboard
