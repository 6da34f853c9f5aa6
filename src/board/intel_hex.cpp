/*
 * Converts between HexRecord values and their text, and between numbers and hex digits. Writing
 * and parsing rest on one checksum rule: the bytes of a record, checksum included, add up to 0
 * modulo 256. HexDataRecords cuts a memory range into pieces and formats each through
 * FormatHexRecord, while ParseHexRecord returns nothing as soon as a check fails.
 */
#include "board/intel_hex.h"

#include <algorithm>

namespace board {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<uint8_t> PairAt(std::string_view text, size_t at) {
  const int high = DigitValue(text[at]);
  const int low = DigitValue(text[at + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<uint8_t>(high * 16 + low);
}

}  // namespace

std::string HexByte(uint8_t value) {
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string HexWord(uint16_t value) {
  return HexByte(static_cast<uint8_t>(value >> 8)) + HexByte(static_cast<uint8_t>(value));
}

std::optional<uint16_t> ParseHexWord(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  uint16_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit < 0) return std::nullopt;
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  return value;
}

std::string FormatHexRecord(const HexRecord& record) {
  const uint8_t count = static_cast<uint8_t>(record.data.size());
  // The cast keeps the low 8 bits, so adding the whole address adds just its low byte. The count
  // is one byte too, so data may hold at most 255 bytes.
  uint8_t sum = static_cast<uint8_t>(count + (record.address >> 8) + record.address + record.type);
  std::string text = ":" + HexByte(count) + HexWord(record.address) + HexByte(record.type);
  for (uint8_t byte : record.data) {
    text += HexByte(byte);
    sum = static_cast<uint8_t>(sum + byte);
  }
  // The end record sums to 01, whose negative is FF: ":00000001FF".
  return text + HexByte(static_cast<uint8_t>(-sum));
}

std::vector<std::string> HexDataRecords(const BoardMemory& memory, uint16_t first, uint16_t last) {
  std::vector<std::string> records;
  // An int can pass FFFF and end the loop; a uint16_t would wrap from FFF0 to 0000 and run
  // forever.
  for (int address = first; address <= last; address += 16) {
    HexRecord record{.type = kHexData, .address = static_cast<uint16_t>(address), .data = {}};
    const int end = std::min<int>(address + 15, last);
    record.data.assign(memory.begin() + address, memory.begin() + end + 1);
    records.push_back(FormatHexRecord(record));
  }
  return records;
}

std::optional<HexRecord> ParseHexRecord(std::string_view text) {
  // The shortest record is the colon and five byte pairs, 11 characters. The even digit count is
  // what lets PairAt read at + 1.
  if (text.size() < 11 || text[0] != ':' || (text.size() - 1) % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t sum = 0;
  for (size_t at = 1; at < text.size(); at += 2) {
    const std::optional<uint8_t> byte = PairAt(text, at);
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
    sum = static_cast<uint8_t>(sum + *byte);
  }
  // Five bytes are not data: the count, two of address, the type and the checksum.
  if (sum != 0 || bytes[0] != bytes.size() - 5) return std::nullopt;
  HexRecord record;
  record.address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
  record.type = bytes[3];
  record.data.assign(bytes.begin() + 4, bytes.end() - 1);
  return record;
}

}  // namespace board
