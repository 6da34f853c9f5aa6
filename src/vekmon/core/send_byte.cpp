/*
 * Passes the byte to SendBytes as a run of one, on the monitor's port and tick counters.
 */
#include "vekmon/core/send_byte.h"

#include "vekmon/serial/sender.h"

namespace vekmon {

int SendByte(Monitor& m, uint8_t byte) {
  return SendBytes(m.machine, m.port.base, m.ticks, &byte, 1);
}

}  // namespace vekmon
