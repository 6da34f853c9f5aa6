// The board's 64 KiB of memory and what it holds at power-up: a small demo program and its
// text at 0100, everything else 00. Used by the monitor, the file receiver and vekboard.
#pragma once

#include <array>
#include <cstdint>

namespace board {

using BoardMemory = std::array<uint8_t, 0x10000>;

constexpr uint16_t kDemoStart = 0x0100;
constexpr uint16_t kDemoEnd = 0x013F;

// Zeroes the memory and puts the demo bytes at 0100-013F.
void PowerUpMemory(BoardMemory& memory);

}  // namespace board
