/*
 * Tests the mask's classes in turn and returns the character at the first that admits it, so
 * classes add up.
 */
#include "toolkit/char_filter.h"

#include <cstring>

#include "toolkit/char_class_lists.h"

namespace toolkit {

namespace {

bool In(const char* list, uint8_t c) {
  // strchr also matches the terminating zero, so without the first test 0 would be found in every
  // list.
  return c != 0 && std::strchr(list, static_cast<char>(c)) != nullptr;
}
bool Has(CharClass mask, CharClass bits) {
  // All bits are required, so ClassSign without ClassDigit admits nothing.
  return (mask & bits) == bits;
}
bool IsAsciiLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace

uint16_t FilterChar(uint16_t key, CharClass mask) {
  uint8_t c = key & 0xFF;
  if (Has(mask, ClassUpper) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (Has(mask, ClassAny)) return c;
  if (Has(mask, ClassAlpha) && IsAsciiLetter(c)) return c;
  if (Has(mask, ClassDigit) && IsAsciiDigit(c)) return c;
  if (Has(mask, ClassDigit | ClassSign) && In(kSignList, c)) return c;
  if (Has(mask, ClassDigit | ClassExponent) && In(kExponentList, c)) return c;
  if (Has(mask, ClassPunct) && In(kPunctList, c)) return c;
  if (Has(mask, ClassAlpha | ClassNational) && In(kNationalList, c)) return c;
  // The tests below admit whatever their list does not name, so control characters, the blank and
  // 0x7F upwards must be out first.
  if (c <= 0x20 || c >= 0x7F) return 0;
  if (Has(mask, ClassFileName) && !In(kFileNameRefused, c)) return c;
  if (Has(mask, ClassPath) && !In(kPathRefused, c)) return c;
  if (Has(mask, ClassWildPath) && !In(kWildPathRefused, c)) return c;
  return 0;
}

}  // namespace toolkit
