/*
 * Moves board memory to and from host files and reports failures as text, an empty string meaning
 * success. LoadMemoryFile picks the format by the last four characters of the path and passes
 * anything but .bin and .com to LoadHexFile, which stores records as it reads them, so an error
 * midway leaves the earlier ones in memory. A raw image is instead read whole and measured before
 * its first byte is stored.
 */
#include "board/hex_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "board/intel_hex.h"

namespace board {

namespace {

// C stdio rather than file streams: a stream brings the C++ locale machinery into every program
// that links the board, a third of their code.
struct FileCloser {
  // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not reach
  // fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenFile(const std::string& path, const char* mode) {
  return File(std::fopen(path.c_str(), mode));
}

}  // namespace

std::string LoadHexFile(const std::string& path, BoardMemory& memory) {
  const File in = OpenFile(path, "rb");
  if (!in) return path + ": " + std::strerror(errno);
  std::string line;
  int number = 0;
  for (int c = 0; c != EOF;) {
    line.clear();
    while ((c = std::getc(in.get())) != EOF && c != '\n')
      line += static_cast<char>(c);
    // A last line without a newline is still parsed; only an empty rest at the end of the file
    // stops the loop here.
    if (c == EOF && line.empty()) break;
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
      line.pop_back();
    if (line.empty()) continue;
    const std::optional<HexRecord> record = ParseHexRecord(line);
    if (!record) return path + ":" + std::to_string(number) + ": not a valid Intel HEX record";
    if (record->type == kHexEnd) return {};
    if (record->type != kHexData) continue;
    // The 16-bit address wraps: two data bytes at FFFF go to FFFF and 0000.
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
  const File in = OpenFile(path, "rb");
  if (!in) return path + ": " + std::strerror(errno);
  std::string bytes;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in.get())) != 0;)
    bytes.append(buffer, got);
  if (std::ferror(in.get())) return path + ": " + std::strerror(errno);
  // With 64 KiB of memory and binaryAt 0100, at most 65280 bytes fit.
  if (bytes.size() > memory.size() - binaryAt)
    return path + ": " + std::to_string(bytes.size()) + " bytes do not fit above " +
           HexWord(binaryAt);
  std::copy(bytes.begin(), bytes.end(), memory.begin() + binaryAt);
  return {};
}

std::string SaveHexFile(const std::string& path, const BoardMemory& memory) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return path + ": " + std::strerror(errno);
  std::string text;
  for (const std::string& record : HexDataRecords(memory, 0x0000, 0xFFFF))
    text += record + "\r\n";
  text += std::string(kHexEndRecord) + "\r\n";
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose is tested first so that the file is closed even after a short write; buffered data may
  // also fail only when it is flushed there.
  if (std::fclose(out) != 0 || !written) return path + ": write failed";
  return {};
}

}  // namespace board
