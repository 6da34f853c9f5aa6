// The termios speed codes of the standard rates, both ways. Used by vekboard's pty and
// serial device lines.
#pragma once

#include <termios.h>

#include <cstdint>

namespace vekboard {

// 0 when `speed` is no standard code.
uint32_t BaudOfSpeed(speed_t speed);
// B0 when `baud` is no standard rate.
speed_t SpeedOfBaud(uint32_t baud);

}  // namespace vekboard
