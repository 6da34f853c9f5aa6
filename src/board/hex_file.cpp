#include "board/hex_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "board/intel_hex.h"

namespace board {

std::string LoadHexFile(const std::string& path, BoardMemory& memory) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": " + std::strerror(errno);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
      line.pop_back();
    if (line.empty()) continue;
    const std::optional<HexRecord> record = ParseHexRecord(line);
    if (!record) return path + ":" + std::to_string(number) + ": not a valid Intel HEX record";
    if (record->type == kHexEnd) return {};
    if (record->type != kHexData) continue;
    uint16_t address = record->address;
    for (uint8_t byte : record->data)
      memory[address++] = byte;
  }
  return {};
}

std::string SaveHexFile(const std::string& path, const BoardMemory& memory) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return path + ": " + std::strerror(errno);
  for (const std::string& record : HexDataRecords(memory, 0x0000, 0xFFFF))
    out << record << "\r\n";
  out << kHexEndRecord << "\r\n";
  out.close();
  if (!out) return path + ": write failed";
  return {};
}

}  // namespace board
