// Reads Intel HEX records byte by byte as they arrive on the line (LOAD, READ, the edit
// buffer's load): each record ends with LF, CR is ignored, an end record finishes the load.
// Pure: the monitor feeds it and reports what it returns.
#pragma once

#include <cstdint>
#include <string>

#include "board/board_memory.h"

namespace board {

enum class LoadStatus { kMore, kDone, kBadRecord };

class HexLoader {
 public:
  HexLoader(BoardMemory& memory, uint16_t offset) : memory_(memory), offset_(offset) {}

  LoadStatus Feed(uint8_t byte);
  // The number of the record line that failed, counting non-empty lines from 1.
  int badLine() const { return lines_; }
  // The lowest and highest address stored; both the offset when nothing was stored.
  uint16_t lowest() const { return stored_ ? lowest_ : offset_; }
  uint16_t highest() const { return stored_ ? highest_ : offset_; }
  int bytesStored() const { return stored_; }

 private:
  LoadStatus EndOfLine();

  BoardMemory& memory_;
  uint16_t offset_;
  std::string line_;
  int lines_ = 0;
  int stored_ = 0;
  uint16_t lowest_ = 0xFFFF;
  uint16_t highest_ = 0;
};

}  // namespace board
