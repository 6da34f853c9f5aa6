/*
 * Supplies a UART with its machine connections and the base and IRQ of its COM port. The callback
 * in the wiring calls ListComPort to enter or clear the port in the BIOS data area.
 */
#include "pc/machine/com_port.h"

#include "pc/bios/bios_data_area.h"
#include "pc/machine/machine.h"

namespace pc {

UartWiring ComPortWiring(Machine& machine, int com) {
  // The mask keeps the index inside the table for any number.
  const ComPortConfig config = kComPorts[(com - 1) & 3];
  Memory& memory = machine.memory();
  return {machine.clock(),
          machine.scheduler(),
          machine.io(),
          IrqLine(machine.pic(), config.irq),
          config.base,
          [&memory, com, base = config.base](bool present) {
            ListComPort(memory, com, present ? base : 0);
          }};
}

// The equipment word counts the ports in bits 9-11.
void ListComPort(Memory& memory, int com, uint16_t base) {
  if (com < 1 || com > 4) return;
  memory.WriteWord(bda::kSegment, static_cast<uint16_t>(bda::kComBase + 2 * (com - 1)), base);
  // Recounting the whole list keeps a repeated call from counting a port twice.
  int count = 0;
  for (int i = 0; i < 4; ++i)
    count += memory.ReadWord(bda::kSegment, static_cast<uint16_t>(bda::kComBase + 2 * i)) != 0;
  const uint16_t equipment = memory.ReadWord(bda::kSegment, bda::kEquipment);
  // Two ports turn 0x0021 into 0x0421.
  memory.WriteWord(bda::kSegment, bda::kEquipment,
                   static_cast<uint16_t>((equipment & ~0x0E00) | (count << 9)));
}

}  // namespace pc
