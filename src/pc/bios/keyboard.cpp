/*
 * Key words wait in a bounded queue, added at the back and taken from the front; int 16h either
 * blocks for the next word or only peeks at it.
 */
#include "pc/bios/keyboard.h"

#include "pc/bios/bios_data_area.h"

namespace pc {

bool Keyboard::PushKey(uint16_t word) {
  if (buffer_.size() >= kCapacity) return false;
  buffer_.push_back(word);
  machine_.NoteInput();
  return true;
}

bool Keyboard::PressCtrlBreak() {
  Memory& mem = machine_.memory();
  mem.WriteByte(bda::kSegment, bda::kBreakFlag, 0x80);
  // The break flag is set and int 1Bh runs even when a full buffer refuses the 0 word.
  const bool stored = PushKey(0x0000);
  Regs r;
  machine_.Int86(0x1B, r);
  return stored;
}

uint16_t Keyboard::WaitKey() {
  while (buffer_.empty())
    machine_.Idle();
  const uint16_t word = buffer_.front();
  buffer_.pop_front();
  return word;
}

void Keyboard::Int16(Regs& r) {
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      r.ax = WaitKey();
      break;
    case 0x01:
    case 0x11:
      r.set_zero(buffer_.empty());
      if (!buffer_.empty()) r.ax = buffer_.front();
      break;
    case 0x02:
    case 0x12:
      r.set_al(machine_.memory().ReadByte(bda::kSegment, bda::kKeyboardFlags));
      break;
    default:
      break;
  }
}

}  // namespace pc
