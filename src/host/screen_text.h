// The text of the virtual screen as it is printed on the normal screen when a program ends:
// rows from the top down to the cursor row, trailing blanks trimmed, code page 437 as UTF-8.
// The terminal uses it on exit and, through the allocation-free row formatter, on a signal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/bios/screen.h"

namespace host {

// The UTF-8 bytes of every code page 437 character, made once before they are needed so that
// a signal handler can format text without allocating.
struct GlyphUtf8 {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<uint8_t, 256> length{};
};
GlyphUtf8 MakeGlyphUtf8();

// Up to four bytes of `codePoint` in UTF-8 into `out`; returns how many.
size_t EncodeUtf8(char32_t codePoint, char* out);

// A row of character/attribute pairs as text without its trailing blanks. `out` has room for
// 4 * columns bytes; returns the length written.
size_t FormatTextRow(const uint8_t* cells, int columns, const GlyphUtf8& glyphs, char* out);

// The widest row the text functions format.
constexpr int kMaxTextColumns = 80;

// Calls `line(text, length)` for rows 0 to the cursor row, each ended by a newline; the cursor
// row only when it holds text. `buffer` has room for 4 * kMaxTextColumns + 1 bytes. Nothing is
// allocated, so a signal handler may call it.
template <typename LineFn>
void ForEachTextLine(const pc::VideoView& view, const GlyphUtf8& glyphs, char* buffer,
                     LineFn&& line) {
  const int columns = view.columns < kMaxTextColumns ? view.columns : kMaxTextColumns;
  const int last = view.cursorRow < view.rows ? view.cursorRow : view.rows - 1;
  for (int row = 0; row <= last; ++row) {
    size_t length = FormatTextRow(view.cells + 2 * row * view.columns, columns, glyphs, buffer);
    if (row == view.cursorRow && length == 0) return;
    buffer[length++] = '\n';
    line(buffer, length);
  }
}

// The same text as one string.
std::string ScreenText(const pc::VideoView& view, const GlyphUtf8& glyphs);

}  // namespace host
