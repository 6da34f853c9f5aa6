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

}  // namespace

void SerialReceiveHandler(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx) {
  UartSetRts(machine, port.base, 0);
  if (machine.PortIn(static_cast<uint16_t>(port.base + kUartLsr)) & kLsrDataReady) {
    rx.RxPending = 1;
    const uint8_t byte = machine.PortIn(static_cast<uint16_t>(port.base + kUartData));
    Compact(rx);
    // A full buffer keeps its first 1023 bytes; each new byte replaces the last one.
    if (rx.writeIndex >= kRxBufferSize) rx.writeIndex = kRxBufferSize - 1;
    rx.data[rx.writeIndex++] = byte;
    machine.PortIn(static_cast<uint16_t>(port.base + kUartLsr));  // clears the error bits
  }
  PicEndOfInterrupt(machine, port.irq);
  if (RxUnread(rx) > kRxHoldLevel) {
    rx.rtsHeld = true;
    return;
  }
  UartSetRts(machine, port.base, 1);
}

void ResetRxBuffer(RxBuffer& rx) {
  rx.data[0] = 0;
  rx.writeIndex = 0;
  rx.readIndex = 0;
  rx.RxPending = 0;
}

namespace {
// A consumer that brought the backlog down lets a paused board go on.
void ResumeIfDrained(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx) {
  if (rx.rtsHeld && RxUnread(rx) < kRxResumeLevel) {
    rx.rtsHeld = false;
    UartSetRts(machine, port.base, 1);
  }
}
}  // namespace

int TakeRxByte(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx) {
  pc::InterruptGuard guard(machine);
  if (rx.readIndex >= rx.writeIndex) return -1;
  const uint8_t byte = rx.data[rx.readIndex++];
  ResumeIfDrained(machine, port, rx);
  return byte;
}

void DiscardRxBytes(pc::Machine& machine, const SerialPortConfig& port, RxBuffer& rx) {
  pc::InterruptGuard guard(machine);
  rx.readIndex = rx.writeIndex;
  rx.RxPending = 0;
  ResumeIfDrained(machine, port, rx);
}

}  // namespace vekmon
