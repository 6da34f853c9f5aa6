// int 21h function numbers (AH) that programs call by name, and the IOCTL subfunctions (AL)
// of function 44h they use. The dispatcher registers its services under the same names.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint8_t kDosGetCurrentDrive = 0x19;
constexpr uint8_t kDosSetTransferArea = 0x1A;
constexpr uint8_t kDosGetTime = 0x2C;
constexpr uint8_t kDosVersion = 0x30;
constexpr uint8_t kDosGetVector = 0x35;
constexpr uint8_t kDosIoctl = 0x44;
constexpr uint8_t kDosGetCurrentDirectory = 0x47;
constexpr uint8_t kDosFindFirst = 0x4E;
constexpr uint8_t kDosFindNext = 0x4F;

constexpr uint8_t kIoctlGetDriveMap = 0x0E;
constexpr uint8_t kIoctlSetDriveMap = 0x0F;

// AX of a function with its subfunction.
constexpr uint16_t DosAx(uint8_t function, uint8_t subfunction = 0) {
  return static_cast<uint16_t>(function << 8 | subfunction);
}

}  // namespace pc
