// Key words from the BIOS keyboard service (scan code high, code page 437 character low): a
// test that leaves the key waiting, a blocking read, emptying the buffer, and the Alt keys
// that type national letters. The 0 word the BIOS stores for Ctrl+Break never reaches a caller.
#pragma once

#include <cstdint>

namespace toolkit {

struct Toolkit;

// The waiting key word, left in the buffer, or 0 when none waits.
uint16_t KeyPressed(Toolkit& tk);
// Waits for a key and takes it; never 0.
uint16_t GetKey(Toolkit& tk);
void FlushKeys(Toolkit& tk);
// For a key word with a low byte of 0: the table's character (below 256) for its scan code,
// else the word unchanged.
uint16_t TranslateAltKey(uint16_t key);

}  // namespace toolkit
