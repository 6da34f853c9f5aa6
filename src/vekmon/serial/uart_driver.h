// The monitor's driver for the 8250/16450/16550 serial controller, programmed through its
// eight registers. Every operation takes the port's I/O base first and keeps no state, so
// several ports could be driven at once. Used by the start-up, the receive handler and sender.
#pragma once

#include <cstdint>

#include "pc/chips/uart_registers.h"
#include "pc/machine/machine.h"

namespace vekmon {

// The base of COM n (1..4) from the BIOS data area; 0 when absent or n is out of range.
uint16_t ComPortBase(pc::Machine& machine, int port);
void UartReset(pc::Machine& machine, uint16_t base);
// The caller guarantees 0 < rate <= 115200.
void UartSetBaud(pc::Machine& machine, uint16_t base, int32_t rate);
void UartSetFifo(pc::Machine& machine, uint16_t base, uint8_t enable, uint8_t level);
// Codes are numbers or characters: '8' or 8, 'N', 'O'/'U', 'E'/'G', '1'/1, '0'/0; '2' or 2.
void UartSetLineControl(pc::Machine& machine, uint16_t base, uint8_t dataBits, uint8_t parity,
                        uint8_t stopBits);
void UartRaiseDtrRts(pc::Machine& machine, uint16_t base);
void UartSetRts(pc::Machine& machine, uint16_t base, uint8_t on);
void UartSetDtr(pc::Machine& machine, uint16_t base, uint8_t on);
void UartEnableOut2(pc::Machine& machine, uint16_t base);
void UartDisableOut2(pc::Machine& machine, uint16_t base);
// Waits, without limit, for the transmitter to be empty before each byte.
void UartSend(pc::Machine& machine, uint16_t base, const uint8_t* bytes, uint16_t count);
bool UartClearToSend(pc::Machine& machine, uint16_t base);
// Sets IER, enables OUT2 and swaps the IRQ's vector; returns the previous handler.
pc::InterruptHandler UartInstall(pc::Machine& machine, uint16_t base, int irq,
                                 pc::InterruptHandler handler, uint8_t ier);
void UartUninstall(pc::Machine& machine, uint16_t base, int irq, pc::InterruptHandler previous);

}  // namespace vekmon
