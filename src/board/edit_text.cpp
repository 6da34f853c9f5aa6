/*
 * Keeps the text as a list of lines that is never empty, converts it to and from the CR-separated
 * bytes in board memory, and produces the control bytes that make the PC's screen follow. A change
 * inside one line redraws that line, a split or join redraws the page, and a cursor move sends
 * single steps unless top_ changes. Line redraws and cursor steps start from where the previous
 * result left the PC's cursor, so results must be sent whole and in order. An empty result means
 * there is nothing to send.
 */
#include "board/edit_text.h"

#include <algorithm>

namespace board {

namespace {

constexpr char kClear = 0x1A;
constexpr char kUp = 0x0B;
constexpr char kDown = 0x16;
constexpr char kRight = 0x0C;
constexpr char kLeft = 0x7B;
constexpr char kClearEol = 0x7E;

// The PC takes these bytes as cursor commands, so the text cannot show them as themselves.
char Shown(char c) {
  // char may be signed; without the cast a byte such as E4 would be negative and count as below
  // 20.
  const auto b = static_cast<uint8_t>(c);
  if (b < 0x20 || c == kLeft || c == kClearEol || b == 0x7F) return '?';
  return c;
}

// Gives one character for each byte, so screen columns still match positions in the line. Only
// this copy changes: a typed { shows as ? but stays 7B in lines_.
std::string ShownLine(const std::string& line) {
  std::string text = line;
  std::transform(text.begin(), text.end(), text.begin(), Shown);
  return text;
}

}  // namespace

void EditText::LoadFrom(const BoardMemory& memory) {
  lines_.assign(1, std::string());
  // Stops one byte short of the area, so a text without a 00 still fits with its terminator when
  // stored again.
  for (int i = 0; i < kEditSize - 1; ++i) {
    const uint8_t byte = memory[kEditStart + i];
    if (byte == 0) break;
    if (byte == '\r') {
      lines_.emplace_back();
    } else if (byte != '\n') {
      lines_.back() += static_cast<char>(byte);
    }
  }
  row_ = column_ = top_ = 0;
}

// Needs StoredSize() to be at most kEditSize, which the checks in Type and NewLine maintain; a
// full text puts its 00 at 4FFF.
void EditText::StoreTo(BoardMemory& memory) const {
  int at = kEditStart;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) memory[at++] = '\r';
    for (char c : lines_[i])
      memory[at++] = static_cast<uint8_t>(c);
  }
  memory[at] = 0;
}

int EditText::StoredSize() const {
  int size = static_cast<int>(lines_.size());  // separators plus the terminator
  for (const std::string& line : lines_)
    size += static_cast<int>(line.size());
  return size;
}

std::string EditText::Type(uint8_t c) {
  std::string& line = lines_[row_];
  // Overwriting leaves the size alone and so works in a full buffer too. At the line end there is
  // nothing to replace, so the character is inserted in either mode and the limits apply.
  const bool overwrite = !insert_ && column_ < static_cast<int>(line.size());
  if (!overwrite && (StoredSize() >= kEditSize || static_cast<int>(line.size()) >= kColumns))
    return {};
  if (overwrite) {
    line[column_] = static_cast<char>(c);
  } else {
    line.insert(line.begin() + column_, static_cast<char>(c));
  }
  ++column_;
  return DrawLine();
}

std::string EditText::NewLine() {
  if (StoredSize() >= kEditSize) return {};
  std::string tail = lines_[row_].substr(column_);
  lines_[row_].resize(column_);
  lines_.insert(lines_.begin() + row_ + 1, tail);
  ++row_;
  column_ = 0;
  if (row_ >= top_ + kRows) top_ = row_ - kRows + 1;
  return Draw();
}

std::string EditText::DeleteLeft() {
  if (column_ > 0) {
    lines_[row_].erase(column_ - 1, 1);
    --column_;
    return DrawLine();
  }
  if (row_ == 0) return {};
  const int joinAt = static_cast<int>(lines_[row_ - 1].size());
  // A join that would pass 79 columns is refused: 50 and 30 characters stay two lines, 50 and 29
  // become one.
  if (joinAt + lines_[row_].size() > static_cast<size_t>(kColumns)) return {};
  lines_[row_ - 1] += lines_[row_];
  lines_.erase(lines_.begin() + row_);
  --row_;
  column_ = joinAt;
  top_ = std::min(top_, row_);
  return Draw();
}

std::string EditText::DeleteHere() {
  std::string& line = lines_[row_];
  if (column_ < static_cast<int>(line.size())) {
    line.erase(column_, 1);
    return DrawLine();
  }
  if (row_ + 1 >= static_cast<int>(lines_.size())) return {};
  if (line.size() + lines_[row_ + 1].size() > static_cast<size_t>(kColumns)) return {};
  line += lines_[row_ + 1];
  lines_.erase(lines_.begin() + row_ + 1);
  return Draw();
}

// Left at column 0 goes to the line above, but right at a line end stays there, because Clamp
// pulls the column back. Going up or down onto a shorter line loses the old column.
std::string EditText::Move(int rows, int columns) {
  const int oldTop = top_, oldRow = row_, oldColumn = column_;
  row_ += rows;
  column_ += columns;
  if (column_ < 0 && row_ > 0 && rows == 0) {  // left from the line start: end of the line above
    --row_;
    column_ = static_cast<int>(lines_[std::max(row_, 0)].size());
  }
  Clamp();
  return Follow(oldTop, oldRow, oldColumn);
}

std::string EditText::LineStart() {
  return Move(0, -column_);
}

std::string EditText::LineEnd() {
  return Move(0, static_cast<int>(lines_[row_].size()) - column_);
}

void EditText::Clamp() {
  // The row comes first, since the column's limit is the length of that row's line. The page then
  // scrolls just far enough: row 22 with top_ 0 gives top_ 1.
  row_ = std::clamp(row_, 0, static_cast<int>(lines_.size()) - 1);
  column_ = std::clamp(column_, 0, static_cast<int>(lines_[row_].size()));
  if (row_ < top_) top_ = row_;
  if (row_ >= top_ + kRows) top_ = row_ - kRows + 1;
}

// Cursor keys cost a few bytes unless the page has to scroll.
std::string EditText::Follow(int oldTop, int oldRow, int oldColumn) {
  if (top_ != oldTop) return Draw();
  return PlaceCursor(oldRow - top_, oldColumn);
}

std::string EditText::PlaceCursor(int fromRow, int fromColumn) const {
  std::string bytes;
  const int toRow = row_ - top_;
  if (toRow < fromRow) bytes.append(fromRow - toRow, kUp);
  if (toRow > fromRow) bytes.append(toRow - fromRow, kDown);
  if (column_ < fromColumn) {
    // CR and steps right cost column_ + 1 bytes: from column 10 to 3 that is 4 against 7 steps
    // left, but from 10 to 6 the 4 steps left are cheaper.
    if (column_ == 0 || fromColumn - column_ > column_ + 1) {
      bytes += '\r';
      bytes.append(column_, kRight);
    } else {
      bytes.append(fromColumn - column_, kLeft);
    }
  }
  if (column_ > fromColumn) bytes.append(column_ - fromColumn, kRight);
  return bytes;
}

std::string EditText::DrawLine() const {
  std::string bytes = "\r" + ShownLine(lines_[row_]);
  bytes += kClearEol;
  bytes += '\r';
  bytes.append(column_, kRight);
  return bytes;
}

std::string EditText::Draw() const {
  std::string bytes(1, kClear);
  const int last = std::min<int>(top_ + kRows, static_cast<int>(lines_.size())) - 1;
  for (int i = top_; i <= last; ++i) {
    if (i > top_) bytes += "\r\n";
    bytes += ShownLine(lines_[i]);
  }
  bytes += '\r';
  // No line break follows the final line, so the cursor is on row `last` here. row_ must lie
  // between top_ and `last`, or the count would go negative; with `last` 21 and row_ 5 it goes up
  // 16.
  bytes.append(last - row_, kUp);
  bytes.append(column_, kRight);
  return bytes;
}

std::string EditText::Listing() const {
  std::string bytes;
  for (const std::string& line : lines_)
    bytes += ShownLine(line) + "\r\n";
  return bytes;
}

}  // namespace board
