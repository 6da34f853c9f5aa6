// The edit buffer's text (up to 4 KiB at 4000-4FFF, lines separated by CR, ended by 00) with
// its cursor, and the control bytes that draw it on the PC: 1A clear and home, 0B up, 16 down,
// 0C right, 7B left, 7E clear to the end of the line. Used by the monitor's E command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_memory.h"

namespace board {

constexpr uint16_t kEditStart = 0x4000;
constexpr int kEditSize = 0x1000;

class EditText {
 public:
  static constexpr int kRows = 22;  // text rows on the PC's screen
  static constexpr int kColumns = 79;

  void LoadFrom(const BoardMemory& memory);
  void StoreTo(BoardMemory& memory) const;
  // Bytes the text occupies in memory, its terminator included.
  int StoredSize() const;

  // Editing; each returns the bytes that bring the PC's screen up to date.
  std::string Type(uint8_t c);
  std::string NewLine();
  std::string DeleteLeft();
  std::string DeleteHere();
  std::string Move(int rows, int columns);
  std::string LineStart();
  std::string LineEnd();
  void ToggleInsert() { insert_ = !insert_; }

  // The whole visible page, the cursor put back in place.
  std::string Draw() const;
  // Every line ending CR LF, for the printer.
  std::string Listing() const;

  int row() const { return row_; }
  int column() const { return column_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::string Follow(int oldTop, int oldRow, int oldColumn);
  std::string DrawLine() const;
  std::string PlaceCursor(int fromRow, int fromColumn) const;
  void Clamp();

  std::vector<std::string> lines_{std::string()};
  int row_ = 0;
  int column_ = 0;
  int top_ = 0;
  bool insert_ = true;
};

}  // namespace board
