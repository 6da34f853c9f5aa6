/*
 * Maps an IRQ to its controller's ports, mask bit and vector, and builds the handler exchange on
 * that: PicSwapVector masks the IRQ, swaps the vector, then unmasks.
 */
#include "vekmon/serial/interrupt_controller.h"

namespace vekmon {

namespace {
uint16_t MaskPort(int irq) {
  return irq > 7 ? 0xA1 : 0x21;
}
}  // namespace

// IRQ 4 gives vector 12, IRQ 10 gives 0x72.
uint8_t PicVectorOf(int irq) {
  return static_cast<uint8_t>(irq > 7 ? 0x70 + (irq & 7) : 8 + irq);
}

void PicMaskIrq(pc::Machine& machine, int irq) {
  const uint16_t port = MaskPort(irq);
  // Only this IRQ's bit changes; IRQ 10 is bit 2 of the slave's mask.
  machine.PortOut(port, machine.PortIn(port) | (1u << (irq & 7)));
}

void PicUnmaskIrq(pc::Machine& machine, int irq) {
  const uint16_t port = MaskPort(irq);
  machine.PortOut(port, machine.PortIn(port) & ~(1u << (irq & 7)));
}

void PicEndOfInterrupt(pc::Machine& machine, int irq) {
  if (irq > 7) machine.PortOut(0xA0, 0x20);
  machine.PortOut(0x20, 0x20);
}

pc::InterruptHandler PicSwapVector(pc::Machine& machine, int irq, pc::InterruptHandler handler) {
  const uint8_t vector = PicVectorOf(irq);
  PicMaskIrq(machine, irq);
  // Must be read before the move below, which may leave `handler` empty.
  const bool install = static_cast<bool>(handler);
  pc::InterruptHandler previous;
  {
    pc::InterruptGuard guard(machine);
    previous = machine.GetVector(vector);
    machine.SetVector(vector, std::move(handler));
  }
  if (install) PicUnmaskIrq(machine, irq);
  return previous;
}

}  // namespace vekmon
