// BIOS key words as a US PC keyboard gives them: scan code in the high byte, character in the
// low byte (0 for keys without a character). Shared by the host's key decoder, the programs'
// key tables and the tests.
#pragma once

#include <array>
#include <cstdint>

namespace pc::keys {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kShiftTab = 0x0F00;
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kKeypadEnter = 0xE00D;
constexpr uint16_t kSpace = 0x3920;
constexpr uint16_t kCtrlBreak = 0x0000;

constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kLeft = 0x4B00;
constexpr uint16_t kRight = 0x4D00;
constexpr uint16_t kHome = 0x4700;
constexpr uint16_t kEnd = 0x4F00;
constexpr uint16_t kPageUp = 0x4900;
constexpr uint16_t kPageDown = 0x5100;
constexpr uint16_t kInsert = 0x5200;
constexpr uint16_t kDelete = 0x5300;

constexpr uint16_t kCtrlLeft = 0x7300;
constexpr uint16_t kCtrlRight = 0x7400;
constexpr uint16_t kCtrlEnd = 0x7500;
constexpr uint16_t kCtrlPageDown = 0x7600;
constexpr uint16_t kCtrlHome = 0x7700;
constexpr uint16_t kCtrlPageUp = 0x8400;
constexpr uint16_t kCtrlUp = 0x8D00;
constexpr uint16_t kCtrlDown = 0x9100;
constexpr uint16_t kCtrlInsert = 0x9200;
constexpr uint16_t kCtrlDelete = 0x9300;

constexpr uint16_t kAltUp = 0x9800;
constexpr uint16_t kAltDown = 0xA000;
constexpr uint16_t kAltLeft = 0x9B00;
constexpr uint16_t kAltRight = 0x9D00;
constexpr uint16_t kAltHome = 0x9700;
constexpr uint16_t kAltEnd = 0x9F00;
constexpr uint16_t kAltPageUp = 0x9900;
constexpr uint16_t kAltPageDown = 0xA100;
constexpr uint16_t kAltInsert = 0xA200;
constexpr uint16_t kAltDelete = 0xA300;

// F1..F12 plain, with Shift, with Ctrl and with Alt. n is 1..12.
constexpr uint16_t F(int n) {
  return n <= 10 ? (0x3A + n) << 8 : (0x85 + n - 11) << 8;
}
constexpr uint16_t ShiftF(int n) {
  return n <= 10 ? (0x53 + n) << 8 : (0x87 + n - 11) << 8;
}
constexpr uint16_t CtrlF(int n) {
  return n <= 10 ? (0x5D + n) << 8 : (0x89 + n - 11) << 8;
}
constexpr uint16_t AltF(int n) {
  return n <= 10 ? (0x67 + n) << 8 : (0x8B + n - 11) << 8;
}

// Scan codes of the letter keys a..z and of the digit keys 1..9, 0.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr std::array<uint8_t, 10> kDigitScan = {0x0B, 0x02, 0x03, 0x04, 0x05,
                                                0x06, 0x07, 0x08, 0x09, 0x0A};  // '0'..'9'

// Ctrl+letter: the letter's scan code with the control character 1..26.
constexpr uint16_t Ctrl(char letter) {
  const int i = (letter | 0x20) - 'a';
  return static_cast<uint16_t>((kLetterScan[i] << 8) | (i + 1));
}
// Alt+letter and Alt+digit: the scan code with character 0 (Alt+digits use 0x78..0x81).
constexpr uint16_t Alt(char key) {
  if (key >= '0' && key <= '9')
    return static_cast<uint16_t>((key == '0' ? 0x81 : 0x77 + key - '0') << 8);
  return static_cast<uint16_t>(kLetterScan[(key | 0x20) - 'a'] << 8);
}

// The key word for a character typed on the US layout, 0x00nn for bytes 0x80..0xFF (no key).
uint16_t ForChar(uint8_t ch);

}  // namespace pc::keys
