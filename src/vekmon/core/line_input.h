// Line input, the plain DOS file-name check and the file probe: small services of the
// monitor's prompts (transfer file name, keyword, setup file name, directory and pattern).
#pragma once

#include <cstdint>

#include "vekmon/core/monitor.h"

namespace vekmon {

constexpr int kNameValid = 0;
constexpr int kNameBadCharacter = 1;
constexpr int kNameTooLong = 2;
constexpr int kNameEmpty = 3;

// Edits `buffer` (width + 1 bytes, NUL-terminated) in a field at the cursor. -1 on ESC;
// otherwise the cursor index at Enter (plus 1 when a CR was appended).
int EditLine(Monitor& m, char* buffer, int width, bool clearFirst, bool appendCr);
// 0 valid, 1 bad character or a second dot, 2 too long, 3 empty.
int CheckFileName(const char* text);
// 0 when the file can be opened for reading, 102 when not.
int16_t FileExists(Monitor& m, const char* path);
// The message number for a CheckFileName result: 1007, 1008, 1009, or 0.
int16_t FileNameMessage(int checkResult);

}  // namespace vekmon
