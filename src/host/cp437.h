// Code page 437, the PC's character set, against Unicode: the glyph of every byte the video
// memory can hold, and the byte for a character typed on the host. Used by the renderer (the
// screen text and the terminal) and by the key decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The glyph of a byte: 0x01 ☺ … 0x1F ▼ and 0x7F ⌂ are the PC's pictures, not control codes.
// 0x00 is U+0000; whoever draws it shows a blank (Cp437ToUtf8 does).
char32_t Cp437ToUnicode(uint8_t ch);

// The byte that shows this character, if code page 437 has it. ASCII maps to itself; the
// picture glyphs map to their bytes ('☺' gives 0x01).
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// The byte's glyph as UTF-8, ready for a terminal; 0x00 gives a space.
std::string Cp437ToUtf8(uint8_t ch);

// Appends the UTF-8 form of a code point (U+FFFD for what is no scalar value).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace host
