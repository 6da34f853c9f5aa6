#include "toolkit/keys.h"

#include "toolkit/alt_key_table.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

pc::Regs KeyboardCall(Toolkit& tk, uint8_t function) {
  pc::Regs r;
  r.set_ah(function);
  tk.machine.Int86(0x16, r);
  return r;
}

uint16_t ReadKey(Toolkit& tk) {
  return KeyboardCall(tk, 0x00).ax;
}

}  // namespace

uint16_t KeyPressed(Toolkit& tk) {
  const pc::Regs r = KeyboardCall(tk, 0x01);
  if (r.zero()) return 0;
  if (r.ax == 0) ReadKey(tk);  // Ctrl+Break: take it out, report nothing
  return r.ax;
}

uint16_t GetKey(Toolkit& tk) {
  uint16_t key;
  do {
    key = ReadKey(tk);
  } while (key == 0);
  return key;
}

// Every waiting word goes, a Ctrl+Break word too: stopping at one would leave the keys
// typed after it to answer the next question.
void FlushKeys(Toolkit& tk) {
  while (!KeyboardCall(tk, 0x01).zero())
    ReadKey(tk);
}

uint16_t TranslateAltKey(uint16_t key) {
  const uint8_t scan = key >> 8;
  for (const AltKey* entry = AltKeyTable; entry->scan != 0; ++entry) {
    if (entry->scan == scan) return entry->character;
  }
  return key;
}

}  // namespace toolkit
