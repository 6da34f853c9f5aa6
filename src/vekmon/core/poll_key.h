// One key from the keyboard without waiting, as every loop of the monitor reads its keys: the
// terminal loop, the transfers' ESC check, the message box and the screens.
#pragma once

#include <cstdint>

#include "vekmon/core/monitor.h"

namespace vekmon {

// 0 when no key waits; a character as a signed byte; 256 + scan code (signed) for keys without
// a character.
int16_t PollKey(Monitor& m);

}  // namespace vekmon
