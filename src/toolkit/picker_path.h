// The file picker's path edits, all on a zero-filled path buffer: the pattern (the text after
// the last '\' or ':') taken off and put back, and the step up to the parent directory. A path
// never grows past kPickerPathMax characters; an edit that would make it longer is refused and
// leaves the buffer as it was.
#pragma once

#include <array>
#include <cstdint>

namespace toolkit {

// The path line's maxLen, and so the longest path the picker builds.
constexpr int kPickerPathMax = 159;
// The longest pattern the picker keeps: an 8.3 name with one spare character.
constexpr int kPatternMax = 13;

using PickerPattern = std::array<char, kPatternMax + 1>;

// Moves the first 13 characters after the last '\' or ':' into `pattern` and zeroes everything
// after the separator in `path`; the path then ends with '\' or ':', or is empty.
void CutPattern(char* path, PickerPattern& pattern);
// Appends `text` (at most `limit` characters of it) to `path`: false, with `path` unchanged,
// when the result would be longer than kPickerPathMax.
bool AppendText(char* path, const char* text, int limit = kPickerPathMax);
// Appends the kept pattern (at most 13 characters); false when it does not fit.
bool AppendPattern(char* path, const PickerPattern& pattern);
// The parent of a cut path: "C:\WORK\SRC\" becomes "C:\WORK\", "SRC\" becomes empty. 1, with
// nothing changed, when the path is empty, does not end with '\' or ends with ".\".
int16_t PathUp(char* path);

}  // namespace toolkit
