// The BIOS printer service, int 17h, over host printer targets for LPT1-LPT3: print a byte,
// initialise, status. Installed by a program's composition root and by tests; vekmon's
// printer echo uses it.
#pragma once

#include <array>
#include <cstdint>

#include "pc/bios/printer.h"
#include "pc/core/regs.h"

namespace pc {

class MachineServices;

// LPT1..LPT3 as the BIOS data area lists them when a target is present.
constexpr uint16_t kLptBases[3] = {0x378, 0x278, 0x3BC};

using PrinterTargets = std::array<Printer*, 3>;

// Enters the bases of the ports with a target in the BIOS data area and puts the service on
// vector 0x17. The targets must outlive the machine's use of the vector.
void InstallBiosPrinter(MachineServices& machine, const PrinterTargets& targets);
// One call (AH function, AL byte, DX port 0-2).
void BiosPrinterCall(MachineServices& machine, const PrinterTargets& targets, Regs& regs);

}  // namespace pc
