// The input filter: whether a typed character may enter an input line, by the line's mask of
// character classes. Letters and digits are plain ASCII; 0x80 and above pass only ClassAny or
// the national letters.
#pragma once

#include <cstdint>

namespace toolkit {

using CharClass = uint16_t;

constexpr CharClass ClassAny = 0x001;
constexpr CharClass ClassAlpha = 0x002;
constexpr CharClass ClassDigit = 0x004;
constexpr CharClass ClassUpper = 0x008;     // modifier: a-z become A-Z first
constexpr CharClass ClassSign = 0x010;      // modifier of ClassDigit: also "+-."
constexpr CharClass ClassFileName = 0x020;  // printable, not a name's special characters
constexpr CharClass ClassNational = 0x040;  // modifier of ClassAlpha: the national letters
constexpr CharClass ClassPunct = 0x080;
constexpr CharClass ClassPath = 0x100;      // as ClassFileName, with ':' and '\'
constexpr CharClass ClassWildPath = 0x200;  // as ClassPath, with '?' and '*'
constexpr CharClass ClassExponent = 0x400;  // modifier of ClassDigit: also "+-.Ee"

// The character (upper-cased under ClassUpper) when admitted, else 0; only the low byte of
// `key` counts.
uint16_t FilterChar(uint16_t key, CharClass mask);

}  // namespace toolkit
