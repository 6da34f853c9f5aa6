// The BIOS keyboard: a 15-word type-ahead buffer of key words (scan code high, character low)
// filled by the host or a test, and int 16h. Ctrl+Break is stored as a 0 word.
#pragma once

#include <cstdint>
#include <deque>

#include "pc/core/machine_services.h"
#include "pc/core/regs.h"

namespace pc {

class Keyboard {
 public:
  static constexpr size_t kCapacity = 15;  // the BIOS ring of 16 words keeps one free

  explicit Keyboard(MachineServices& machine) : machine_(machine) {}

  // False when the buffer is full; the caller keeps the key and offers it again later.
  bool PushKey(uint16_t word);
  // Ctrl+Break: a 0 word, the break flag in the BIOS data area, and int 1Bh.
  bool PressCtrlBreak();
  bool HasKey() const { return !buffer_.empty(); }
  uint16_t PeekKey() const { return buffer_.empty() ? 0 : buffer_.front(); }
  size_t Room() const { return kCapacity - buffer_.size(); }
  // Waits (Idle) for a key and removes it.
  uint16_t WaitKey();

  void Int16(Regs& r);

 private:
  MachineServices& machine_;
  std::deque<uint16_t> buffer_;
};

}  // namespace pc
