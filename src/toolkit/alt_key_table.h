// Alt+letter and Alt+digit keys that type the national letters: (scan code, code page 437
// character), ended by a scan code of 0. Matched by scan code, so the key position counts.
#pragma once

#include <cstdint>

namespace toolkit {

struct AltKey {
  uint8_t scan;
  uint8_t character;
};

inline constexpr AltKey AltKeyTable[] = {
    {0x1E, 0xA0},  // Alt+A  á
    {0x12, 0x82},  // Alt+E  é
    {0x17, 0xA1},  // Alt+I  í
    {0x18, 0xA2},  // Alt+O  ó
    {0x16, 0xA3},  // Alt+U  ú
    {0x31, 0xA4},  // Alt+N  ñ
    {0x32, 0xA5},  // Alt+M  Ñ
    {0x2F, 0x81},  // Alt+V  ü
    {0x30, 0x9A},  // Alt+B  Ü
    {0x78, 0xAD},  // Alt+1  ¡
    {0x79, 0xA8},  // Alt+2  ¿
    {0x00, 0x00},
};

}  // namespace toolkit
