// Thin DOS calls of the file picker: find first and next into a 43-byte find record, the
// current drive and directory as one text, and choosing which letter a shared floppy drive
// answers to. Results are 0 or the DOS error code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace toolkit {

struct Toolkit;

// What find first and next fill: the attribute at 21, the NUL-terminated name at 30.
using FindRecord = std::array<uint8_t, 43>;
constexpr size_t kFindRecordAttribute = 21;
constexpr size_t kFindRecordName = 30;

constexpr uint8_t kAttrFileBits = 0x27;  // read-only, hidden, system, archive
constexpr uint8_t kAttrDirectory = 0x10;

// Makes `record` the transfer area, then searches.
int16_t FindFirst(Toolkit& tk, const char* pattern, uint8_t* record, uint16_t attributes);
// The next match into the current transfer area.
int16_t FindNext(Toolkit& tk);
// "C:\" and the current directory of the current drive; `buffer` holds at least 67 bytes.
int16_t GetCurrentDir(Toolkit& tk, char* buffer);
// Drive 1 = A: 0 when the letter addresses its drive (now or already), -1 when DOS cannot.
int16_t SelectLogicalDrive(Toolkit& tk, int16_t drive);

}  // namespace toolkit
