/*
 * Reads a second byte only when the first is 0, the mark of a key without a character.
 */
#include "vekmon/core/poll_key.h"

namespace vekmon {

int16_t PollKey(Monitor& m) {
  if (!m.console.KeyWaiting()) return 0;
  const uint8_t c = m.console.ReadKey();
  if (c != 0) return static_cast<int8_t>(c);
  const uint8_t scan = m.console.ReadKey();
  // Scan code 59 gives 315 (F1); codes from 128 up turn negative, so 133 gives 133.
  return static_cast<int16_t>(256 + static_cast<int8_t>(scan));
}

}  // namespace vekmon
