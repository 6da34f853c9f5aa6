/*
 * Edits a line of text in place on the console, tests DOS file names and probes for a file through
 * DOS calls. EditLine takes the cursor position at entry as the field's origin, then loops on key
 * reads, changing the caller's buffer directly and redrawing the field whenever text shifts. A
 * CheckFileName result goes through FileNameMessage to become a message number.
 */
#include "vekmon/core/line_input.h"

#include <cstring>
#include <string>

#include "vekmon/core/key_codes.h"
#include "vekmon/core/message_numbers.h"

namespace vekmon {

namespace {

constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanInsert = 82;
constexpr uint8_t kScanDelete = 83;

// The field: the text left-aligned, padded with blanks to the width.
void DrawField(Monitor& m, int x0, int y0, const char* buffer, int width) {
  std::string field(buffer, std::min<size_t>(std::strlen(buffer), width));
  field.resize(width, ' ');
  m.console.GoTo(x0, y0);
  m.console.Print(field);
}

void PlaceCursor(Monitor& m, int x0, int y0, int index, int width) {
  // After a full field the index equals the width; the cursor then stays on the last cell, with
  // width 12 at x0 + 11.
  m.console.GoTo(x0 + std::min(index, width - 1), y0);
}

void RemoveAt(char* buffer, int index) {
  // The length counted from index is just enough to bring the NUL along: for "ABCD" at index 1,
  // three bytes move, "CD" and the NUL.
  std::memmove(buffer + index, buffer + index + 1, std::strlen(buffer + index));
}

}  // namespace

int EditLine(Monitor& m, char* buffer, int width, bool clearFirst, bool appendCr) {
  const int x0 = m.console.WhereColumn();
  const int y0 = m.console.WhereRow();
  bool insert = false;
  int index;
  if (clearFirst) {
    std::memset(buffer, 0, width);
    index = 0;
  } else {
    index = static_cast<int>(std::strlen(buffer));
    DrawField(m, x0, y0, buffer, width);
    PlaceCursor(m, x0, y0, index, width);
  }
  for (;;) {
    const uint8_t key = m.console.ReadKey();
    const int length = static_cast<int>(std::strlen(buffer));
    if (key == 13) {
      // The CR takes the terminator's place only where the buffer has room for both.
      if (appendCr && index < width) {
        buffer[index++] = '\r';
        buffer[index] = 0;
      }
      return index;
    }
    // Edits made so far stay in the buffer; ESC does not bring the old text back.
    if (key == kKeyEsc) return -1;
    if (key == 8) {
      if (index == 0) continue;
      --index;
      RemoveAt(buffer, index);
      DrawField(m, x0, y0, buffer, width);
      PlaceCursor(m, x0, y0, index, width);
      continue;
    }
    // Keys without a character arrive as two reads, 0 and then the scan code.
    if (key == 0) {
      switch (m.console.ReadKey()) {
        case kScanLeft:
          // Index 12 of a width of 12 is shown on cell 11, so it drops to 11 first and then to 10;
          // otherwise the first Left would not move the visible cursor.
          if (index == width) index = width - 1;
          if (index > 0) --index;
          PlaceCursor(m, x0, y0, index, width);
          break;
        case kScanRight:
          if (index < width - 1 && index < length) ++index;
          PlaceCursor(m, x0, y0, index, width);
          break;
        case kScanInsert:
          insert = !insert;
          break;
        case kScanDelete:
          if (length > 0 && index < length) {
            RemoveAt(buffer, index);
            DrawField(m, x0, y0, buffer, width);
            PlaceCursor(m, x0, y0, index, width);
          }
          break;
        default:
          break;
      }
      continue;
    }
    if (insert) {
      // A full field takes no insertion, since the shift would push the NUL past the buffer's
      // width + 1 bytes.
      if (length >= width) continue;
      std::memmove(buffer + index + 1, buffer + index, length - index + 1);
      buffer[index++] = static_cast<char>(key);
      DrawField(m, x0, y0, buffer, width);
      PlaceCursor(m, x0, y0, index, width);
    } else {
      if (index >= width) continue;
      // Overtyping inside the text keeps its NUL; only a character added at the end needs a new
      // one.
      const bool extends = index >= length;
      buffer[index++] = static_cast<char>(key);
      if (extends) buffer[index] = 0;
      m.console.GoTo(x0 + index - 1, y0);
      m.console.PutChar(key);
      if (index >= width) PlaceCursor(m, x0, y0, index, width);
    }
  }
}

int CheckFileName(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0) return kNameEmpty;
  int result = kNameValid;
  bool dot = false;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c == '.') {
      if (dot) return kNameBadCharacter;
      dot = true;
    }
    const bool good = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      std::strchr("!#$%&'()-.^_`{}~@", c) != nullptr;
    if (!good) {
      result = kNameBadCharacter;
      break;
    }
  }
  const bool hasDot = std::strchr(text, '.') != nullptr;
  // Too long replaces a bad character found above: nine characters with a "*" and no dot give 2. A
  // second dot has already returned 1. With a dot, 12 is 8 + 1 + 3.
  if ((!hasDot && length > 8) || (hasDot && length > 12)) result = kNameTooLong;
  return result;
}

int16_t FileExists(Monitor& m, const char* path) {
  pc::Regs r;
  r.ax = 0x3D00;  // open for reading
  r.data = const_cast<char*>(path);
  m.machine.Int86(0x21, r);
  if (r.carry()) return 102;
  // DOS returns the handle in AX but wants it in BX for the close, so it is saved before the
  // registers are cleared.
  const uint16_t handle = r.ax;
  r = pc::Regs{};
  r.set_ah(0x3E);
  r.bx = handle;
  m.machine.Int86(0x21, r);
  return 0;
}

int16_t FileNameMessage(int checkResult) {
  switch (checkResult) {
    case kNameTooLong:
      return kMsgNameTooLong;
    case kNameBadCharacter:
      return kMsgNameBadCharacter;
    case kNameEmpty:
      return kMsgNameEmpty;
    default:
      return 0;
  }
}

}  // namespace vekmon
