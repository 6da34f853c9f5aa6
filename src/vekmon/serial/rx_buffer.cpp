#include "vekmon/serial/rx_buffer.h"

#include <cstring>

#include "vekmon/serial/interrupt_controller.h"
#include "vekmon/serial/uart_driver.h"

namespace vekmon {

namespace {

// Moves the unread bytes to the front, so every new byte lands near position 0.
void Compact(RxBuffer& rx) {
  if (rx.readIndex > 0 && rx.readIndex <= rx.writeIndex) {
    const int16_t unread = static_cast<int16_t>(rx.writeIndex - rx.readIndex);
    if (unread > 0) std::memmove(rx.data, rx.data + rx.readIndex, unread);
    rx.readIndex = 0;
    rx.writeIndex = unread;
  }
}

// The flow-control rule, in one place for every operation that moves the indices: RTS low from
// above kRxHoldLevel unread bytes until fewer than kRxResumeLevel are. `rtsLow` is what the line
// is now; only a change is written.
void SettleRts(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx, bool rtsLow) {
  const int16_t unread = RxUnread(rx);
  if (unread > kRxHoldLevel) {
    rx.rtsHeld = true;
  } else if (unread < kRxResumeLevel) {
    rx.rtsHeld = false;
  }
  if (rx.rtsHeld != rtsLow) UartSetRts(machine, port.base, rx.rtsHeld ? 0 : 1);
}

}  // namespace

void SerialReceiveHandler(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx) {
  UartSetRts(machine, port.base, 0);
  if (machine.PortIn(static_cast<uint16_t>(port.base + pc::kUartLsr)) & pc::kLsrDataReady) {
    rx.RxPending = 1;
    const uint8_t byte = machine.PortIn(static_cast<uint16_t>(port.base + pc::kUartData));
    Compact(rx);
    // A full buffer keeps its first 1023 bytes; each new byte replaces the last one.
    if (rx.writeIndex >= kRxBufferSize) rx.writeIndex = kRxBufferSize - 1;
    rx.data[rx.writeIndex++] = byte;
    machine.PortIn(static_cast<uint16_t>(port.base + pc::kUartLsr));  // clears the error bits
  }
  PicEndOfInterrupt(machine, port.irq);
  SettleRts(machine, port, rx, true);
}

void ResetRxBuffer(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx) {
  pc::InterruptGuard guard(machine);
  rx.data[0] = 0;
  rx.writeIndex = 0;
  rx.readIndex = 0;
  rx.RxPending = 0;
  SettleRts(machine, port, rx, rx.rtsHeld);
}

int TakeRxByte(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx) {
  pc::InterruptGuard guard(machine);
  int byte = -1;
  if (rx.readIndex < rx.writeIndex) byte = rx.data[rx.readIndex++];
  SettleRts(machine, port, rx, rx.rtsHeld);
  return byte;
}

void DiscardRxBytes(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx) {
  pc::InterruptGuard guard(machine);
  rx.readIndex = rx.writeIndex;
  rx.RxPending = 0;
  SettleRts(machine, port, rx, rx.rtsHeld);
}

bool DrainRxBuffer(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx,
                   const std::function<bool(uint8_t)>& consume) {
  if (!RxWaiting(rx)) return false;
  rx.RxPending = 0;
  int b;
  while ((b = TakeRxByte(machine, port, rx)) >= 0) {
    if (!consume(static_cast<uint8_t>(b))) break;
  }
  return true;
}

}  // namespace vekmon
