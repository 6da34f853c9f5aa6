// The modal box for a DOS error code: the code's text in a double frame in the middle of the
// screen, "Press any key to continue...", a wait for a key or a left click, and then the screen
// and the cursor exactly as they were.
#pragma once

#include <array>
#include <cstdint>

namespace toolkit {

struct Toolkit;

constexpr uint16_t kErrorBoxAttr = 0x70;  // black on light grey
constexpr int16_t kErrorBoxTop = 6;
constexpr int16_t kErrorBoxBottom = 12;

// What lay under the box: 7 rows of at most 42 cells, and the save state.
struct ErrorBoxSave {
  std::array<uint16_t, 7 * 42> cells;
  uint8_t state;
};

void DosErrorBox(Toolkit& tk, int16_t code);
// The key word that ended the wait, or 0 for a left click.
uint16_t WaitKeyOrClick(Toolkit& tk);
// Writes the message into the box, centred line by line; the row for the prompt (10 or 11).
int16_t WrapMessage(Toolkit& tk, const char* message);

}  // namespace toolkit
