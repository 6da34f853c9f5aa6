// Sending to the board: every byte waits for the board's clear-to-send, at most 10 ticks.
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"
#include "vekmon/serial/tick_timer.h"

namespace vekmon {

constexpr uint32_t kSendTimeoutTicks = 10;

// 0 when all bytes were sent, -1 when one found no clear-to-send in time (the rest stay unsent).
int SendBytes(pc::Machine& machine, uint16_t base, TickCounters& counters, const uint8_t* bytes,
              uint16_t count);

}  // namespace vekmon
