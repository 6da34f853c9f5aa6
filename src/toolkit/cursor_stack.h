// The cursor stack: a modal screen pushes the cursor's row, column and shape before it draws
// and pops them when it closes, so the cursor is back where it was.
#pragma once

#include <array>
#include <cstdint>

namespace toolkit {

struct Toolkit;

struct CursorStack {
  struct Entry {
    uint16_t row;
    uint16_t col;
    uint16_t shape;
  };
  static constexpr uint8_t kCapacity = 64;
  std::array<Entry, kCapacity> entries;
  uint8_t count;
};

// 0, or -1 when the stack is full (nothing is stored).
int16_t PushCursor(Toolkit& tk);
// Restores the shape, then the position: 0, or -1 when the stack is empty.
int16_t PopCursor(Toolkit& tk);

}  // namespace toolkit
