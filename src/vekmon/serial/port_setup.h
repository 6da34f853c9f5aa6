// The monitor's set-up of its COM port, in the start-up's order, for the start-up and for
// everything that drives a port as the monitor does (tests, benchmarks, fuzz targets).
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"
#include "vekmon/serial/rx_buffer.h"

namespace vekmon {

// Resets the UART, sets `baud`, the FIFOs at trigger level 8 and 8N1, raises DTR and RTS,
// empties the receive FIFO, acknowledges a stale interrupt and installs SerialReceiveHandler
// (filling `rx`) with the receive interrupt on. `port` and `rx` must outlive the handler.
// Returns the vector it replaced, for UartUninstall.
pc::InterruptHandler SetUpMonitorPort(pc::Machine& machine, const SerialPortConfig& port,
                                      int32_t baud, RxBuffer& rx);

}  // namespace vekmon
