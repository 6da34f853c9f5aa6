// The file picker's name list: the files that match a pattern, sorted, then the subdirectories
// (".." included) with a leading '<'. Names are as DOS shows them (upper case, 8.3).
#pragma once

#include <array>
#include <cstdint>

namespace toolkit {

struct Toolkit;

constexpr char kDirectoryMark = '<';

struct DirList {
  static constexpr int kMaxNames = 512;
  static constexpr int kAreaBytes = 6656;  // 512 names of 13 bytes
  // Entries 0 .. dirCount - 1 point into dirArea; the entry after the last is null.
  std::array<char*, kMaxNames + 1> dirNames;
  int16_t dirCount;
  std::array<char, kAreaBytes> dirArea;
  // 1 when the directory held more names than fit: the parent and the subdirectories are
  // kept first, then the files that sort first; dirLeftOut counts the names not kept.
  int16_t dirTruncated;
  int32_t dirLeftOut;
};

// 0 when at least one name was read; otherwise the DOS error code of the last search
// (2 no file, 3 no such path, 18 no more files). With the directory bit 0x10 in `attributes`
// the subdirectories follow the files.
int16_t ReadDirectory(Toolkit& tk, const char* pattern, uint16_t attributes);

}  // namespace toolkit
