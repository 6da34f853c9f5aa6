// Key test and key read of the console, on the keyboard BIOS (int 16h).
#include "console/console.h"

namespace console {

bool Console::KeyWaiting() {
  if (pendingScan_ >= 0) return true;
  pc::Regs r;
  r.set_ah(0x01);
  machine_.Int86(0x16, r);
  return !r.zero();
}

uint8_t Console::ReadKey() {
  if (pendingScan_ >= 0) {
    const uint8_t scan = static_cast<uint8_t>(pendingScan_);
    pendingScan_ = -1;
    return scan;
  }
  pc::Regs r;
  r.set_ah(0x00);
  machine_.Int86(0x16, r);
  const uint8_t scan = r.ah();
  uint8_t ch = r.al();
  // The grey cursor-pad keys carry 0xE0 as their character; the plain read of a PC BIOS hands
  // them out as keys without a character. An 0xE0 typed as Alt+224 has scan code 0 and stays.
  if (ch == 0xE0 && scan != 0) ch = 0;
  if (ch == 0) pendingScan_ = scan;
  return ch;
}

}  // namespace console
