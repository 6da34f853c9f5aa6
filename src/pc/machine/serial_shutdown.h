// The end of a program's run, for its serial ports: every byte the program wrote leaves. The
// UARTs finish their FIFOs and shift registers, then each link drains. The session calls it
// after the program has returned, before the ports and links go.
#pragma once

#include <span>

#include "pc/chips/uart16550.h"
#include "pc/core/time.h"
#include "pc/machine/machine.h"

namespace pc {

// How long the ports may take at most, so a line held off cannot keep the program from ending.
constexpr Nanos kSerialFinishLimit = 1 * kSecond;

void FinishSerialOutput(Machine& machine, std::span<Uart16550* const> uarts,
                        Nanos limit = kSerialFinishLimit);

}  // namespace pc
