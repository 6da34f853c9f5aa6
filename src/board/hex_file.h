// Board memory to and from a file on the host: vekboard's --memory and --dump and the board
// option --board-memory.
#pragma once

#include <string>

#include "board/board_memory.h"

namespace board {

// Stores the file's data records; returns an error text naming the file and line, or empty.
std::string LoadHexFile(const std::string& path, BoardMemory& memory);
// A file named .bin or .com (any case) is stored byte for byte from `binaryAt`; any other is
// read as Intel HEX. Returns an error text or empty.
std::string LoadMemoryFile(const std::string& path, BoardMemory& memory, uint16_t binaryAt);
// Writes all 64 KiB as records and the end record; returns an error text or empty.
std::string SaveHexFile(const std::string& path, const BoardMemory& memory);

}  // namespace board
