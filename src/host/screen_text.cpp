/*
 * Turns rows of character and attribute pairs into UTF-8 text. MakeGlyphUtf8() does the code page
 * lookups ahead of time, FormatTextRow() then only copies bytes from that table, and ScreenText()
 * joins the rows it gets through ForEachTextLine().
 */
#include "host/screen_text.h"

#include "host/cp437.h"

namespace host {

namespace {

// NUL and the no-break space look like spaces on a PC screen, and a trailing run of them is
// no text.
bool IsBlank(uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

}  // namespace

size_t EncodeUtf8(char32_t codePoint, char* out) {
  const uint32_t c = codePoint;
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    // The lead byte takes the high bits and the next byte the low six: U+00E9 becomes 0xC3, 0xA9.
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

GlyphUtf8 MakeGlyphUtf8() {
  GlyphUtf8 glyphs;
  for (int ch = 0; ch < 256; ++ch) {
    // NUL becomes a space, so one between two words still fills its column.
    const char32_t codePoint = ch == 0 ? U' ' : Cp437ToUnicode(static_cast<uint8_t>(ch));
    glyphs.length[ch] = static_cast<uint8_t>(EncodeUtf8(codePoint, glyphs.bytes[ch].data()));
  }
  return glyphs;
}

size_t FormatTextRow(const uint8_t* cells, int columns, const GlyphUtf8& glyphs, char* out) {
  int end = columns;
  // Only the right end is trimmed; blanks further left keep later text in its column. A blank row
  // gives length 0, by which ForEachTextLine() leaves out an empty cursor row.
  while (end > 0 && IsBlank(cells[2 * (end - 1)]))
    --end;
  size_t length = 0;
  for (int col = 0; col < end; ++col) {
    const uint8_t ch = cells[2 * col];
    for (int i = 0; i < glyphs.length[ch]; ++i)
      out[length++] = glyphs.bytes[ch][i];
  }
  return length;
}

std::string ScreenText(const pc::VideoView& view, const GlyphUtf8& glyphs) {
  std::string text;
  // Four bytes for each column, and one for the newline.
  std::array<char, 4 * kMaxTextColumns + 1> buffer;
  ForEachTextLine(view, glyphs, buffer.data(),
                  [&](const char* line, size_t length) { text.append(line, length); });
  return text;
}

}  // namespace host
