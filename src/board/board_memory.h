// The board's 64 KiB of memory and what it holds at power-up: a small demo program and its
// text at 0100, everything else 00. Used by the monitor, the file receiver and vekboard.
#pragma once

#include <array>
#include <cstdint>

namespace board {

using BoardMemory = std::array<uint8_t, 0x10000>;

// The memory in pages of its own from the kernel, zero until written: a board whose programs
// use little of it keeps little of it resident.
class BoardRam {
 public:
  BoardRam();
  ~BoardRam();
  BoardRam(const BoardRam&) = delete;
  BoardRam& operator=(const BoardRam&) = delete;
  BoardMemory& operator*() { return *memory_; }
  const BoardMemory& operator*() const { return *memory_; }

 private:
  BoardMemory* memory_;
};

constexpr uint16_t kDemoStart = 0x0100;
constexpr uint16_t kDemoEnd = 0x013F;

// Zeroes the memory (writing only where it is not zero already) and puts the demo bytes at
// 0100-013F.
void PowerUpMemory(BoardMemory& memory);
// The demo bytes alone, for memory that is zero already (a new BoardRam): the rest is not
// looked at, so its pages stay the kernel's.
void LoadDemo(BoardMemory& memory);

}  // namespace board
