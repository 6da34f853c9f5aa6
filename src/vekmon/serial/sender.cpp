/*
 * Sends bytes singly through UartSend; TickHandler counts SendTimeout down and so ends a wait
 * without clear-to-send.
 */
#include "vekmon/serial/sender.h"

#include "vekmon/serial/uart_driver.h"

namespace vekmon {

int SendBytes(pc::Machine& machine, uint16_t base, TickCounters& counters, const uint8_t* bytes,
              uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    // Restarted per byte, so a long block may take longer.
    counters.SendTimeout = kSendTimeoutTicks;
    while (!UartClearToSend(machine, base) && counters.SendTimeout != 0)
      machine.Idle();
    if (counters.SendTimeout == 0) return -1;
    UartSend(machine, base, bytes + i, 1);
  }
  return 0;
}

}  // namespace vekmon
