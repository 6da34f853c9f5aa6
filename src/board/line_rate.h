// What a receiver makes of a character sent at another rate or format: the sender's 8N1
// frame sampled at the receiver's bit times. The board uses it for both directions when
// its fixed rate differs from the PC's.
#pragma once

#include <cstdint>

#include "pc/chips/serial_link.h"

namespace board {

// The board always frames 8N1.
bool LineMatches(int boardBaud, const pc::LineFormat& pc);
// The byte a receiver at `receiverBaud` with `receiverDataBits` reads from `byte` sent 8N1 at
// `senderBaud`: it samples the middle of each of its own bit times.
uint8_t Resample(uint8_t byte, int senderBaud, int receiverBaud, int receiverDataBits = 8);

}  // namespace board
