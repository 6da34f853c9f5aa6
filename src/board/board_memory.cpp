#include "board/board_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

namespace board {

namespace {

// Prints the zero-terminated text at 0120 through the BIOS teletype and returns to the
// monitor with a breakpoint.
constexpr uint8_t kDemoProgram[] = {
    0xBE, 0x20, 0x01,  // 0100 mov si, 0120h
    0xB4, 0x0E,        // 0103 mov ah, 0Eh
    0xAC,              // 0105 lodsb
    0x0A, 0xC0,        // 0106 or al, al
    0x74, 0x04,        // 0108 jz 010Eh
    0xCD, 0x10,        // 010A int 10h
    0xEB, 0xF7,        // 010C jmp 0105h
    0xCC,              // 010E int 3
};
constexpr uint16_t kDemoText = 0x0120;
constexpr std::string_view kDemoMessage = "VEK-CPU 8088 DEMO\r\nHALLO!\r\n";

}  // namespace

namespace {

// The pages of the last board a thread let go. A runner that makes a fresh board for each
// run on many threads (vekrun's workers) takes them again: unmapping them would make the
// kernel stop every other thread of the process to flush its address translations.
struct SpareRam {
  BoardMemory* memory = nullptr;
  ~SpareRam() {
    if (memory) munmap(memory, sizeof(BoardMemory));
  }
};
thread_local SpareRam spareRam;

}  // namespace

BoardRam::BoardRam() {
  if (spareRam.memory) {
    memory_ = std::exchange(spareRam.memory, nullptr);
    memory_->fill(0);  // a new board's memory is all zero
    return;
  }
  void* pages = mmap(nullptr, sizeof(BoardMemory), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  memory_ = static_cast<BoardMemory*>(pages);
}

BoardRam::~BoardRam() {
  if (!spareRam.memory)
    spareRam.memory = memory_;
  else
    munmap(memory_, sizeof(BoardMemory));
}

void PowerUpMemory(BoardMemory& memory) {
  for (uint8_t& byte : memory) {
    if (byte != 0) byte = 0;  // a page never written stays the kernel's zero page
  }
  LoadDemo(memory);
}

void LoadDemo(BoardMemory& memory) {
  std::copy(std::begin(kDemoProgram), std::end(kDemoProgram), memory.begin() + kDemoStart);
  std::copy(kDemoMessage.begin(), kDemoMessage.end(), memory.begin() + kDemoText);
}

}  // namespace board
