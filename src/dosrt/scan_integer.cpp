/*
 * Reads one number from a stream with a single character of look-ahead, which goes back through
 * Ungetc when it does not belong to the part being read.
 */
#include "dosrt/scan_integer.h"

namespace dosrt {

namespace {

bool IsSpace(int ch) {
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

int DigitValue(int ch, int base) {
  // 99 is above the bases used here, so a non-digit or kEof gives -1.
  int value = 99;
  if (ch >= '0' && ch <= '9') value = ch - '0';
  if (ch >= 'a' && ch <= 'f') value = ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  return value < base ? value : -1;
}

void SkipSpace(Stream& stream) {
  int ch;
  while ((ch = stream.Getc()) != kEof && IsSpace(ch)) {
  }
  stream.Ungetc(ch);
}

}  // namespace

int ScanIntegerLine(Stream& stream, int16_t& value) {
  SkipSpace(stream);
  int ch = stream.Getc();
  if (ch == kEof) return kEof;
  bool negative = false;
  if (ch == '+' || ch == '-') {
    negative = ch == '-';
    ch = stream.Getc();
  }
  int base = 10;
  bool digits = false;
  // A leading 0 is itself a digit, so "0" alone reads as 0; "017" gives 15 and "0x1F" gives 31.
  if (ch == '0') {
    digits = true;
    ch = stream.Getc();
    if (ch == 'x' || ch == 'X') {
      base = 16;
      ch = stream.Getc();
    } else {
      base = 8;
    }
  }
  uint32_t accumulated = 0;
  for (int d; (d = DigitValue(ch, base)) >= 0; ch = stream.Getc()) {
    accumulated = accumulated * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    digits = true;
  }
  stream.Ungetc(ch);
  if (!digits) return 0;
  // Unsigned arithmetic wraps, then the low 16 bits are kept: "40000" is stored as -25536.
  const uint32_t magnitude = negative ? 0u - accumulated : accumulated;
  value = static_cast<int16_t>(magnitude & 0xFFFF);
  SkipSpace(stream);
  return 1;
}

}  // namespace dosrt
