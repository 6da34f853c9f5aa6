// Intel HEX records as the board writes and reads them: upper-case digits, data records of
// at most 16 bytes, type 00 and the end record. Used by SAVE/LOAD, the SPS store, the edit
// buffer and vekboard's --memory/--dump.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_memory.h"

namespace board {

constexpr std::string_view kHexEndRecord = ":00000001FF";
constexpr uint8_t kHexData = 0x00;
constexpr uint8_t kHexEnd = 0x01;

struct HexRecord {
  uint8_t type = kHexData;
  uint16_t address = 0;
  std::vector<uint8_t> data;
};

// ":LLAAAATT<data>CC" without a line end.
std::string FormatHexRecord(const HexRecord& record);
// The data records covering first..last inclusive, 16 bytes each, the last one shorter.
std::vector<std::string> HexDataRecords(const BoardMemory& memory, uint16_t first, uint16_t last);
// A record without its line end; nothing when the syntax or the checksum is wrong. Either
// case of digits is read.
std::optional<HexRecord> ParseHexRecord(std::string_view text);

// Four upper-case hex digits.
std::string HexWord(uint16_t value);
std::string HexByte(uint8_t value);
// 1-4 hex digits of either case; nothing otherwise.
std::optional<uint16_t> ParseHexWord(std::string_view text);

}  // namespace board
