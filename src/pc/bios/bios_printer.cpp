#include "pc/bios/bios_printer.h"

#include "pc/bios/bios_data_area.h"
#include "pc/core/machine_services.h"

namespace pc {

namespace {

// Bits 1 and 2 of the status are unused; the BIOS masks them off.
constexpr uint8_t kStatusBits = 0xF9;

}  // namespace

// The equipment word counts the printers in bits 14-15.
void InstallBiosPrinter(MachineServices& machine, const PrinterTargets& targets) {
  Memory& mem = machine.memory();
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    const uint16_t base = targets[i] ? kLptBases[i] : 0;
    mem.WriteWord(bda::kSegment, static_cast<uint16_t>(bda::kLptBase + 2 * i), base);
    count += base != 0;
  }
  const uint16_t equipment = mem.ReadWord(bda::kSegment, bda::kEquipment);
  mem.WriteWord(bda::kSegment, bda::kEquipment,
                static_cast<uint16_t>((equipment & 0x3FFF) | (count << 14)));
  machine.SetVector(0x17, [&machine, targets](Regs& r) { BiosPrinterCall(machine, targets, r); });
}

// A port the BIOS data area does not list (or one past LPT3) returns with the registers as
// they came, as the PC BIOS does: AH keeps the function number.
void BiosPrinterCall(MachineServices& machine, const PrinterTargets& targets, Regs& r) {
  const uint16_t port = r.dx;
  if (port >= 3 || !targets[port]) return;
  if (machine.memory().ReadWord(bda::kSegment, static_cast<uint16_t>(bda::kLptBase + 2 * port)) ==
      0)
    return;
  Printer& printer = *targets[port];
  switch (r.ah()) {
    case 0x00:
      r.set_ah(printer.Print(r.al()) & kStatusBits);
      break;
    case 0x01:
      r.set_ah(printer.Initialise() & kStatusBits);
      break;
    case 0x02:
      r.set_ah(printer.Status() & kStatusBits);
      break;
    default:
      break;
  }
}

}  // namespace pc
