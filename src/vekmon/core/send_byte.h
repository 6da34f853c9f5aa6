// One byte to the board on the monitor's port: ESC to stop it, a space to start a transfer,
// a CR, a menu answer, a byte of a sequence. Each waits for the board's clear-to-send as every
// byte of SendBytes does.
#pragma once

#include <cstdint>

#include "vekmon/core/monitor.h"

namespace vekmon {

constexpr uint8_t kEscByte = 27;

// 0 when sent, -1 when the board gave no clear-to-send in time.
int SendByte(Monitor& m, uint8_t byte);

}  // namespace vekmon
