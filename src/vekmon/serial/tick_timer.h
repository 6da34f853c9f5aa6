// The monitor's 100 Hz tick: channel 0 reprogrammed from the BIOS rate, TickHandler counting
// the countdown counters, and the BIOS timer still called about every 5.5 ticks so the time of
// day keeps running. Every pause and time-out of the monitor counts these 10 ms ticks.
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"

namespace vekmon {

struct TickCounters {
  uint16_t WaitTicks = 0;
  uint32_t SendTimeout = 0;
};

struct TickState {
  pc::InterruptHandler previousHandler;
  uint16_t chainCountdown = 0;
  uint8_t chainToggle = 0;
  bool waitingForInput = false;  // see WaitForInput
};

constexpr uint16_t kTickDivisor = 11932;  // 1193182 Hz / 100

// Counts both counters down and chains to the saved BIOS handler on ticks 5, 11, 16, 22, ...
void TickHandler(pc::Machine& machine, TickCounters& counters, TickState& state);
void SetTickTimer(pc::Machine& machine, TickCounters& counters, TickState& state, bool on);
// Waits (Idle) until WaitTicks has run out.
void WaitForTicks(pc::Machine& machine, TickCounters& counters, uint16_t ticks);
// Waits (Idle) for the next key, received byte or other event. The counters go on counting
// every tick exactly (the ticks that fell due are delivered on waking), but one running out
// ends nothing this wait is for, so it wakes nobody: a key's gate and its send's time-out
// cost no wake-ups after the key. A key that waits in the buffer behind the gate still has
// the tick that opens the gate wake the machine; keys typed meanwhile are read at that
// wake-up instead of waking it on their own (the program takes none before it).
void WaitForInput(pc::Machine& machine, TickState& state);

}  // namespace vekmon
