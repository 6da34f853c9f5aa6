#include "board/line_rate.h"

namespace board {

bool LineMatches(int boardBaud, const pc::LineFormat& pc) {
  return static_cast<uint32_t>(boardBaud) == pc.baud && pc.dataBits == 8 && pc.parity == 'N';
}

// The line level at `t` sender bit times after the start edge: start bit 0, data LSB first,
// then stop bit and idle 1.
static bool LevelAt(uint8_t byte, double t) {
  if (t < 1.0) return false;
  const int bit = static_cast<int>(t) - 1;
  return bit >= 8 || ((byte >> bit) & 1);
}

uint8_t Resample(uint8_t byte, int senderBaud, int receiverBaud, int receiverDataBits) {
  const double sender = senderBaud > 0 ? senderBaud : 2;
  const double receiver = receiverBaud > 0 ? receiverBaud : 2;
  const double width = sender / receiver;  // one receiver bit in sender bit times
  uint8_t result = 0;
  for (int bit = 0; bit < receiverDataBits; ++bit)
    if (LevelAt(byte, (1.5 + bit) * width)) result = static_cast<uint8_t>(result | (1 << bit));
  return result;
}

}  // namespace board
