/*
 * Turns text into a series of DOS calls, one int 21h function 02h per byte, with nothing held back
 * in a buffer.
 */
#include "console/standard_output.h"

namespace console {

namespace {

void DosCharacterOut(pc::Machine& machine, uint8_t ch) {
  pc::Regs r;
  r.set_ah(0x02);
  r.set_dl(ch);
  machine.Int86(0x21, r);
}

}  // namespace

void WriteStdout(pc::Machine& machine, std::string_view text) {
  for (char ch : text) {
    if (ch == '\n') DosCharacterOut(machine, '\r');
    DosCharacterOut(machine, static_cast<uint8_t>(ch));
  }
}

}  // namespace console
