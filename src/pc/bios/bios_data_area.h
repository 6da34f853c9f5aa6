// Offsets of the BIOS data area (segment 0x0040) that the programs and the BIOS model use.
#pragma once

#include <cstdint>

namespace pc::bda {

constexpr uint16_t kSegment = 0x0040;
constexpr uint16_t kComBase = 0x00;        // 4 words: COM1..COM4 I/O base, 0 = absent
constexpr uint16_t kLptBase = 0x08;        // 3 words: LPT1..LPT3 I/O base
constexpr uint16_t kEquipment = 0x10;      // equipment word
constexpr uint16_t kKeyboardFlags = 0x17;  // shift states
constexpr uint16_t kVideoMode = 0x49;      // byte
constexpr uint16_t kColumns = 0x4A;        // word
constexpr uint16_t kPageSize = 0x4C;       // word, bytes per page
constexpr uint16_t kPageStart = 0x4E;      // word
constexpr uint16_t kCursorPos = 0x50;      // 8 words, column low, row high
constexpr uint16_t kCursorShape = 0x60;    // word, end line low, start line high
constexpr uint16_t kActivePage = 0x62;     // byte
constexpr uint16_t kCrtcBase = 0x63;       // word
constexpr uint16_t kTickCount = 0x6C;      // dword, ticks since midnight
constexpr uint16_t kMidnight = 0x70;       // byte, set when the count wrapped
constexpr uint16_t kBreakFlag = 0x71;      // bit 7 set by Ctrl+Break
constexpr uint16_t kLptTimeout = 0x78;     // 3 bytes, seconds
constexpr uint16_t kComTimeout = 0x7C;     // 4 bytes, seconds
constexpr uint16_t kLastRow = 0x84;        // byte, rows - 1

// The BIOS's dummy interrupt handler: a bare IRET that unused vectors may point at.
constexpr uint16_t kBiosIretSegment = 0xF000;
constexpr uint16_t kBiosIretOffset = 0xFF53;
constexpr uint8_t kIretOpcode = 0xCF;

// Ticks in a day at the BIOS rate; the count wraps to 0 there and sets kMidnight.
constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace pc::bda
