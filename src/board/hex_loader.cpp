#include "board/hex_loader.h"

#include <algorithm>

#include "board/intel_hex.h"

namespace board {

// A line longer than any record cannot become valid; it is cut so a stream of noise cannot
// grow the buffer without bound.
constexpr size_t kMaxRecordText = 1 + 2 * (5 + 255) + 16;

LoadStatus HexLoader::Feed(uint8_t byte) {
  if (byte == '\r') return LoadStatus::kMore;
  if (byte == '\n') return EndOfLine();
  if (line_.size() < kMaxRecordText) line_ += static_cast<char>(byte);
  return LoadStatus::kMore;
}

LoadStatus HexLoader::EndOfLine() {
  std::string text;
  text.swap(line_);
  if (text.empty()) return LoadStatus::kMore;
  ++lines_;
  const std::optional<HexRecord> record = ParseHexRecord(text);
  if (!record) return LoadStatus::kBadRecord;
  if (record->type == kHexEnd) return LoadStatus::kDone;
  if (record->type != kHexData) return LoadStatus::kMore;
  uint16_t address = static_cast<uint16_t>(record->address + offset_);
  for (uint8_t byte : record->data) {
    memory_[address] = byte;
    lowest_ = std::min(lowest_, address);
    highest_ = std::max(highest_, address);
    ++stored_;
    ++address;
  }
  return LoadStatus::kMore;
}

}  // namespace board
