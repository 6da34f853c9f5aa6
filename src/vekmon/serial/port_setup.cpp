/*
 * Brings a COM port from an unknown state to interrupt-driven receiving; the handler goes in last,
 * once the line is configured and old input is gone.
 */
#include "vekmon/serial/port_setup.h"

#include "vekmon/serial/interrupt_controller.h"
#include "vekmon/serial/uart_driver.h"

namespace vekmon {

pc::InterruptHandler SetUpMonitorPort(pc::Machine& machine, const SerialPortConfig& port,
                                      int32_t baud, RxBuffer& rx) {
  const uint16_t base = port.base;
  UartReset(machine, base);
  UartSetBaud(machine, base, baud);
  UartSetFifo(machine, base, 1, 8);
  // Must follow UartReset, which leaves the line control register at zero.
  UartSetLineControl(machine, base, '8', 'N', '1');
  UartRaiseDtrRts(machine, base);
  UartSetRts(machine, base, 1);
  UartSetDtr(machine, base, 1);
  // Each read of the data register removes one byte, until data-ready drops.
  while (machine.PortIn(static_cast<uint16_t>(base + pc::kUartLsr)) & pc::kLsrDataReady) {
    machine.PortIn(static_cast<uint16_t>(base + pc::kUartData));
  }
  PicEndOfInterrupt(machine, port.irq);
  return UartInstall(
      machine, base, port.irq,
      [&machine, &port, &rx](pc::Regs&) { SerialReceiveHandler(machine, port, rx); },
      pc::kIerDataReady);
}

}  // namespace vekmon
