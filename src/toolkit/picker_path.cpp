/*
 * Edits the picker's path in place. To change directory, a caller cuts the pattern, climbs or
 * appends a name, then appends the pattern again; PathUp therefore expects a path that already
 * ends at its separator.
 */
#include "toolkit/picker_path.h"

#include <cstring>

namespace toolkit {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == ':';
}

// Zeroes the text from `at` to its end, so the buffer stays zero-filled after the text.
void CutAt(char* path, size_t at) {
  std::memset(path + at, 0, std::strlen(path + at));
}

}  // namespace

void CutPattern(char* path, PickerPattern& pattern) {
  size_t start = std::strlen(path);
  while (start > 0 && !IsSeparator(path[start - 1]))
    --start;
  pattern.fill('\0');
  std::strncpy(pattern.data(), path + start, kPatternMax);
  CutAt(path, start);
}

bool AppendText(char* path, const char* text, int limit) {
  const size_t length = std::strlen(path);
  const size_t added = strnlen(text, static_cast<size_t>(limit));
  // A length of 159 still passes and puts the terminator at index 159, so the buffer needs 160
  // bytes.
  if (length + added > static_cast<size_t>(kPickerPathMax)) return false;
  std::memcpy(path + length, text, added);
  path[length + added] = '\0';
  return true;
}

bool AppendPattern(char* path, const PickerPattern& pattern) {
  return AppendText(path, pattern.data(), kPatternMax);
}

int16_t PathUp(char* path) {
  size_t length = std::strlen(path);
  if (length == 0 || path[length - 1] != '\\') return 1;
  // Cutting "..\" would not climb; on 1 EnterDirectory appends instead, turning "..\" into
  // "..\..\".
  if (length >= 2 && path[length - 2] == '.') return 1;
  --length;
  while (length > 0 && !IsSeparator(path[length - 1]))
    --length;
  CutAt(path, length);
  return 0;
}

}  // namespace toolkit
