/*
 * Computes one serial character's duration, counting in half bits so that 1.5 stop bits stay a
 * whole number.
 */
#include "pc/chips/serial_link.h"

namespace pc {

int64_t CharacterHalfBits(const LineFormat& format) {
  const int halfStop = format.stopBits == 2 ? (format.dataBits == 5 ? 3 : 4) : 2;
  // 8N1 gives 2 * (1 + 8) + 2 = 20.
  return 2 * (1 + format.dataBits + (format.parity != 'N' ? 1 : 0)) + halfStop;
}

Nanos CharacterTime(const LineFormat& format) {
  const int64_t halves = CharacterHalfBits(format);
  if (format.baud == 0) return halves * 65536 * kSecond / (2 * kUartBaseRate);
  return halves * kSecond / (2 * static_cast<int64_t>(format.baud));
}

}  // namespace pc
