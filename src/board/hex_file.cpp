#include "board/hex_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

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

std::string LoadMemoryFile(const std::string& path, BoardMemory& memory, uint16_t binaryAt) {
  std::string lower = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != ".bin" && lower != ".com") return LoadHexFile(path, memory);
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": " + std::strerror(errno);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() > memory.size() - binaryAt)
    return path + ": " + std::to_string(bytes.size()) + " bytes do not fit above " +
           HexWord(binaryAt);
  std::copy(bytes.begin(), bytes.end(), memory.begin() + binaryAt);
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
