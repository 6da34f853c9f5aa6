// The monitor's receive side: the linear 1024-byte buffer that the serial interrupt fills one
// byte per interrupt, moving unread bytes to the front; consumers advance the read index.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/machine/machine.h"

namespace vekmon {

constexpr int16_t kRxBufferSize = 1024;
// RTS stays low while more than kRxHoldLevel bytes are unread, so a board that honours flow
// control pauses, until fewer than kRxResumeLevel are.
constexpr int16_t kRxHoldLevel = 768;
constexpr int16_t kRxResumeLevel = 256;

struct RxBuffer {
  uint8_t data[kRxBufferSize] = {};
  int16_t writeIndex = 0;
  int16_t readIndex = 0;
  uint16_t RxPending = 0;
  bool rtsHeld = false;  // RTS is low for flow control (outside the handler's own drop)
};

// What the interrupt handler works with: the port found at start-up and its IRQ.
struct SerialPortConfig {
  uint16_t base = 0;
  int16_t irq = 4;
};

void SerialReceiveHandler(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx);
// Empties the buffer; a hold on RTS ends with it.
void ResetRxBuffer(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx);

inline int16_t RxUnread(const RxBuffer& rx) {
  return rx.writeIndex - rx.readIndex;
}
// Takes the next unread byte as one step the handler cannot split; -1 when none is unread.
int TakeRxByte(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx);
// Whether the consumer has anything to do: the handler's flag, or bytes still unread.
inline bool RxWaiting(const RxBuffer& rx) {
  return rx.RxPending || RxUnread(rx) > 0;
}
// The consumers' rule: RxPending is cleared before the bytes are taken, and unread bytes count
// even without it, so a byte that arrives just after the last one taken is never left waiting
// for the next pass. Hands each unread byte to `consume` until it returns false; false when
// nothing waited.
bool DrainRxBuffer(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx,
                   const std::function<bool(uint8_t)>& consume);
// Drops every unread byte (the read index moves up to the write index) and clears RxPending.
void DiscardRxBytes(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx);

}  // namespace vekmon
