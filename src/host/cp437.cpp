/*
 * Looks bytes up directly in the glyph table and searches the same table, then an alias list, for
 * the way back.
 */
#include "host/cp437.h"

#include "pc/dos/cp437_table.h"

namespace host {

char32_t Cp437ToUnicode(uint8_t ch) {
  return pc::kCp437Glyphs[ch];
}

std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
  // Answered before the search because the table holds pictures, not control codes, below 0x20.
  if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
  for (int byte = 0; byte < 256; ++byte) {
    if (pc::kCp437Glyphs[byte] == codePoint) return static_cast<uint8_t>(byte);
  }
  // Tried last, so an exact glyph wins over an alias.
  for (const pc::Cp437Alias& alias : pc::kCp437Aliases) {
    if (alias.codePoint == codePoint) return alias.byte;
  }
  return std::nullopt;
}

std::string Cp437ToUtf8(uint8_t ch) {
  std::string out;
  AppendUtf8(out, ch == 0 ? U' ' : pc::kCp437Glyphs[ch]);
  return out;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  // Replaced before the length is chosen, so a lone surrogate comes out as EF BF BD.
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    // U+263A gives E2 98 BA: its top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace host
