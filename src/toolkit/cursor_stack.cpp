/*
 * Keeps saved cursors last in, first out in tk.cursors, where count is both the number held and
 * the index the next push fills, so each successful push needs its own pop.
 */
#include "toolkit/cursor_stack.h"

#include "toolkit/cursor.h"
#include "toolkit/toolkit.h"

namespace toolkit {

int16_t PushCursor(Toolkit& tk) {
  CursorStack& stack = tk.cursors;
  if (stack.count >= CursorStack::kCapacity) return -1;
  stack.entries[stack.count++] = {GetCursorRow(tk), GetCursorCol(tk), GetCursorShape(tk)};
  return 0;
}

int16_t PopCursor(Toolkit& tk) {
  CursorStack& stack = tk.cursors;
  if (stack.count == 0) return -1;
  const CursorStack::Entry entry = stack.entries[--stack.count];
  SetCursorShape(tk, entry.shape);
  SetCursorPos(tk, static_cast<int16_t>(entry.row), static_cast<int16_t>(entry.col));
  return 0;
}

}  // namespace toolkit
