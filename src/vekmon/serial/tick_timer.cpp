#include "vekmon/serial/tick_timer.h"

#include <algorithm>

namespace vekmon {

namespace {

// The handler only counts down: the tick that matters is the one that brings the smaller
// running counter to zero; while both are zero, none does (the chained BIOS tick is lazy).
uint32_t TicksUntilACounterEnds(const TickCounters& counters) {
  const uint32_t wait = counters.WaitTicks;
  const uint32_t send = counters.SendTimeout;
  if (wait == 0 || send == 0) return wait | send;
  return std::min(wait, send);
}

}  // namespace

void TickHandler(pc::Machine& machine, TickCounters& counters, TickState& state) {
  if (counters.WaitTicks != 0) --counters.WaitTicks;
  if (counters.SendTimeout != 0) --counters.SendTimeout;
  if (--state.chainCountdown != 0) {
    machine.PortOut(0x20, 0x60);  // specific EOI for IRQ 0
    return;
  }
  if (state.chainToggle == 1) {
    state.chainToggle = 0;
    state.chainCountdown = 5;
  } else {
    state.chainToggle = 1;
    state.chainCountdown = 6;
  }
  // The BIOS handler acknowledges the controller itself.
  pc::Regs regs;
  if (state.previousHandler) state.previousHandler(regs);
}

void SetTickTimer(pc::Machine& machine, TickCounters& counters, TickState& state, bool on) {
  pc::InterruptGuard guard(machine);
  state.chainCountdown = 5;
  state.chainToggle = 0;
  uint16_t divisor;
  if (on) {
    divisor = kTickDivisor;
    state.previousHandler = machine.GetVector(0x08);
    machine.SetVector(
        0x08, [&machine, &counters, &state](pc::Regs&) { TickHandler(machine, counters, state); });
    // A key already in the buffer waits for the key gate: the tick that opens it matters.
    machine.SetTickNeed([&machine, &counters, &state] {
      const bool inputOnly = state.waitingForInput && !machine.keyboard().HasKey();
      return inputOnly ? 0 : TicksUntilACounterEnds(counters);
    });
    // While that key waits, the program takes no other before the gate's tick wakes it: keys
    // typed meanwhile are read then instead of waking it on their own.
    machine.SetInputWait([&machine, &counters, &state] {
      return state.waitingForInput && machine.keyboard().HasKey() && counters.WaitTicks != 0;
    });
  } else {
    // 65535, not the BIOS's 0 (65536): the old rate within 0.002 %.
    divisor = 0xFFFF;
    if (state.previousHandler) machine.SetVector(0x08, state.previousHandler);
    machine.SetTickNeed(nullptr);
    machine.SetInputWait(nullptr);
    state.previousHandler = nullptr;
  }
  machine.PortOut(0x43, 0x34);
  machine.PortOut(0x40, divisor & 0xFF);
  machine.PortOut(0x40, divisor >> 8);
}

void WaitForTicks(pc::Machine& machine, TickCounters& counters, uint16_t ticks) {
  counters.WaitTicks = ticks;
  while (counters.WaitTicks != 0)
    machine.Idle();
}

void WaitForInput(pc::Machine& machine, TickState& state) {
  state.waitingForInput = true;
  machine.Idle();
  state.waitingForInput = false;
}

}  // namespace vekmon
