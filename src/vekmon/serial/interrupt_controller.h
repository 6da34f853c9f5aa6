// Masking, unmasking and acknowledging IRQs on the two cascaded 8259s, and exchanging the
// handler of an IRQ's vector. Used by the UART driver, the tick and the receive handler.
#pragma once

#include "pc/machine/machine.h"

namespace vekmon {

void PicMaskIrq(pc::Machine& machine, int irq);
void PicUnmaskIrq(pc::Machine& machine, int irq);
// Non-specific EOI: the slave first for IRQ 8..15, then the master.
void PicEndOfInterrupt(pc::Machine& machine, int irq);
// Installs `handler` (may be empty) on the IRQ's vector and returns the previous one. The IRQ
// stays masked when the new handler is empty.
pc::InterruptHandler PicSwapVector(pc::Machine& machine, int irq, pc::InterruptHandler handler);
uint8_t PicVectorOf(int irq);

}  // namespace vekmon
