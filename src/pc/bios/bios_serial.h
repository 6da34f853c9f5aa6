// The BIOS serial service, int 14h, over the UARTs whose bases the BIOS data area lists: init
// from the parameter byte, send and receive with the DSR/CTS handshake and the BIOS time-out,
// status. Installed by a program's composition root and by tests; xfer's transfer uses it.
#pragma once

#include <cstdint>

#include "pc/core/regs.h"

namespace pc {

class MachineServices;

// int 14h AH = 80h bit: the call timed out or the port does not exist.
constexpr uint8_t kSerialTimeout = 0x80;

// Puts the service on vector 0x14.
void InstallBiosSerial(MachineServices& machine);
// One call (AH function, AL data or parameters, DX port 0-3).
void BiosSerialCall(MachineServices& machine, Regs& regs);

}  // namespace pc
