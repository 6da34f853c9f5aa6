// COM1..COM4 as the PC BIOS has them: a UART at the port's standard base and IRQ, wired to a
// machine's bus, PIC, clock and scheduler, and listed in the BIOS data area while it has a
// link. The programs' composition root and the tests make their ports through it.
#pragma once

#include <cstdint>

#include "pc/chips/uart16550.h"

namespace pc {

class Machine;
class Memory;

struct ComPortConfig {
  uint16_t base;
  int irq;
};

// COM1..COM4 at the addresses and IRQs of the PC BIOS.
constexpr ComPortConfig kComPorts[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

// COM `com` (1..4) of `machine`, which must outlive the UART.
UartWiring ComPortWiring(Machine& machine, int com);

// Enters COM `com`'s base (0: absent) in the BIOS's list of ports and recounts them in the
// equipment word.
void ListComPort(Memory& memory, int com, uint16_t base);

}  // namespace pc
